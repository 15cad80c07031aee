#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

#include <map>

// Filled by the un-merge planner: XML object id of a master clip or subclip to the name it gets back.
struct UnMergeAction : PrProjAction {
    std::map<qvUtf8String, qvUtf8String> originalTrackItemName;
};
