#pragma once

#include "String/qvUtf8String.h"

#include <memory>

class ProjectInfosXML;

namespace prprojXML {

// Reader of the video (type 0), audio (1) and data (2) track groups. A frame rectangle or pixel aspect
// ratio piece that is no 32-bit number throws std::runtime_error after its ERR line.
void fillTrackGroupsTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
