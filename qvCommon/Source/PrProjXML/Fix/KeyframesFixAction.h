#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

// Ticks subtracted from every keyframe time.
struct KeyframesFixAction : PrProjAction {
    double ticksShift = 0.0;
};
