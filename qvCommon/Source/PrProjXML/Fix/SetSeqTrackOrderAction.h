#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

#include <vector>

// Element i is the new index of the track whose old index is i.
struct SetSeqTrackOrderAction : PrProjAction {
    std::vector<int> videoTrackFromOldIndexToNew;
    std::vector<int> audioTrackFromOldIndexToNew;
};
