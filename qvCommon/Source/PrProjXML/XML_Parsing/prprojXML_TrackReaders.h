#pragma once

#include "String/qvUtf8String.h"

#include <memory>

class ProjectInfosXML;

// Readers of the sequence family's track and track-item rows. `counter` holds a sub-state within the
// element.
namespace prprojXML {

// Type 0 video, 1 audio, 2 caption data or audio mix.
void fillTrackTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                  const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Type 1 is audio.
void fillClipTrackItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                          const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
void fillTransitionTrackItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                qvUtf8String& line, const qvUtf8String& id, bool isBegin, int& counter,
                                bool& removeLine);

} // namespace prprojXML
