#pragma once

#include "String/qvUtf8String.h"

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
};
