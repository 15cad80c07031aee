#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstdint>

// Trims frames start up to, not including, end of a BRAW clip into a new clip at output through the
// Blackmagic RAW SDK of Global_Manager. The input's ".sidecar" is parked meanwhile, then written beside
// the output (its first timecode replaced by the output's) and put back.
QvResult trimBRAW(uint64_t index, const qvUtf8String& input, const qvUtf8String& output, uint64_t start,
                  uint64_t end);

// Reports the action's percentage done to the trim run's progress; always 1.
int trimProgress(uint64_t index, float percent);
