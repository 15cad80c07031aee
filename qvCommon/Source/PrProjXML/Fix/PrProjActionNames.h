#pragma once

#include "PrProjXML/Fix/PRPROJ_ACTION_ID.h"
#include "String/qvUtf8String.h"

#include <cstddef>

// The "action" names of the fix-action file and of the fix result file.
namespace PrProjActionNames {

// The name read for a kind 0 to 9.
qvUtf8String actionName(PRPROJ_ACTION_ID kind);
// The name written back for a kind 0 to 9 (an un-merge is written "unMergeClip").
qvUtf8String resultName(PRPROJ_ACTION_ID kind);
// Exact, case-sensitive match against the ten kind names.
bool findKind(const qvUtf8String& name, PRPROJ_ACTION_ID& kind);

// "fixProductionRef", "unMergeClipsAll", "removeMediaHistory" by FixProject's global index.
qvUtf8String globalActionName(size_t index);
bool findGlobalAction(const qvUtf8String& name, size_t& index);

} // namespace PrProjActionNames
