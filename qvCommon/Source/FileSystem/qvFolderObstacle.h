#pragma once

#include "String/qvUtf8String.h"

#include <string>

// What keeps a new file from being written in a folder, in the system's words: the folder is missing or
// no folder, its file system is read-only or full, or this process may not write there. A writer that
// failed without saying why (an SDK) is explained by it.
class qvFolderObstacle {
public:
    // The system's words ("No such file or directory", "Read-only file system", "No space left on
    // device" ...), or empty when nothing is seen in the way.
    static std::string of(const qvUtf8String& folder);
};
