#pragma once

#include "String/qvUtf8String.h"

#include <optional>
#include <string>

// One source and destination pair of a copy with its outcome.
struct CopyActionUnit {
    qvUtf8String inputFile;
    // The pair is a proxy file of its element.
    bool isProxy = false;
    // A file path, not a folder.
    qvUtf8String outFilepath;
    // False until a copy succeeds.
    bool success = false;
    // Failure text; empty unless the copy failed.
    qvUtf8String details;
    // Where the destination's folder led when the plan was checked, if it was, every link followed: the copy
    // goes only there, never through a link that an earlier copy put in place of one of its folders.
    std::optional<std::string> checkedFolder;
};
