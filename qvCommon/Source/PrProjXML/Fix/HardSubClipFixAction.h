#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

#include <cstdint>

// The subclip's new boundaries, in Premiere ticks.
struct HardSubClipFixAction : PrProjAction {
    qvUtf8String inputFile;
    int64_t subclipInPointTicks = 0;
    int64_t subclipOutPointTicks = 0;
};
