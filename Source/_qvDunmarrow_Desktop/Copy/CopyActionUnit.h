#pragma once

#include "String/qvUtf8String.h"

#include <memory>

class CheckedFolder;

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
    // The destination's folder as it was when the plan was checked, if it was: the copy goes only where it
    // led then, never through a link that an earlier copy put in place of one of its folders. Shared by the
    // units of one folder.
    std::shared_ptr<CheckedFolder> checkedFolder;
};
