#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstddef>

// Limits of the fix-action file; a file over any of them is refused, never cut.
inline constexpr size_t MAX_ACTION_KEYS = 10000;
inline constexpr size_t MAX_ACTION_PER_KEY = 10000;
inline constexpr size_t MAX_TRACK_ORDER_SIZE = 100;

// Reads the fix-action file at `path` into `fix`. The first failure stops the read with its message;
// the records read before it stay in `fix`. Failures are not logged here: the caller reports them.
QvResult readJSONReplaceAndFixActions(const qvUtf8String& path, FixProject& fix);
