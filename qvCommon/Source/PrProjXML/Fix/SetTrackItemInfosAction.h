/*
 * Adds track item settings to an action, with both flags off by default.
 */
#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

#include <cstdint>

struct SetTrackItemInfosAction : PrProjAction {
    bool setInOutPoints = false;
    int64_t trackItemInPoint = 0;
    int64_t trackItemOutPoint = 0;
    qvUtf8String audioGain;
    bool setAdjustmentLayer = false;
};
