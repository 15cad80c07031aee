#pragma once

#include "PrProjXML/Analysis/ProjectInfos.h"

#include <initializer_list>
#include <string>

namespace dmtest {

// One of the functions that add a part of the analysis to the result JSON.
using JsonPart = void (ProjectInfos::*)(QV_JSON&);

// The JSON text of a fresh document after `parts` of `infos` are added to it, in order.
inline std::string jsonOf(ProjectInfos& infos, std::initializer_list<JsonPart> parts) {
    QV_JSON json;
    json.initEmptyJSON(true);
    for (const JsonPart part : parts)
        (infos.*part)(json);
    return json.generateJsonFinalString().Str();
}

} // namespace dmtest
