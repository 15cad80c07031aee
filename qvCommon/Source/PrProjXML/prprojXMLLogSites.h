#pragma once

#include "Utils/QvLogSite.h"

// The project model's log lines keep the source names that the log readers know, whichever layer writes
// them; every layer may include this.

namespace prprojXMLAnalysis {

// Lines about the parsed project's index and the analysis built from it.
constexpr QvLogSite analysisLog(const char* function = "operator()") {
    return QvLogSite("prprojXML_ProjectInfosXML", function);
}

} // namespace prprojXMLAnalysis

// Lines of the result builders and writers, under the name of the records they make.
constexpr QvLogSite resultLog(const char* function) {
    return QvLogSite("ProjectInfos", function);
}
