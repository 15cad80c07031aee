#pragma once

#include "PrProjXML/Fix/PrProjAction.h"

// Ticks subtracted from every marker start.
struct MarkersFixAction : PrProjAction {
    qvUtf8String inputFile;
    double ticksShift = 0.0;
};
