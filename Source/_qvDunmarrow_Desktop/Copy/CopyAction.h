#pragma once

#include "Copy/CopyActionElement.h"
#include "String/qvUtf8String.h"

#include <vector>

// One entry of a copy plan: its key in the plan file, reused as its key in the result.
struct CopyAction {
    qvUtf8String name;
    std::vector<CopyActionElement> internalActions;
};
