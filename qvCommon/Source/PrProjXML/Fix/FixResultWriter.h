#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

// Writes the fix result file: every action of every group (but "global") echoed with its outcome,
// then the requested global actions. Backslashes of the echoed paths become slashes in the records
// themselves. A file that could not be written completely is an error.
QvResult writeJSONReplaceAndFixActions(const qvUtf8String& path, const FixProject& fix);
