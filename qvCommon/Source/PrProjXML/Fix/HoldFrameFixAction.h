#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

// The new frame-hold time, in ticks.
struct HoldFrameFixAction : PrProjAction {
    qvUtf8String inputFile;
    double newHoldFrame = 0.0;
};
