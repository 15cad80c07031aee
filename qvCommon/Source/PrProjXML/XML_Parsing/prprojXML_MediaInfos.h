/*
 * Declares how callers obtain processors for media, video stream, captioning stream and audio
 * stream elements, singly by row or appended to a list. The fill functions share one signature,
 * whose plain references let a reader change the line, the counter and the removal flag held by
 * its caller.
 */
#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The media family.
namespace prprojXML {

// Converts implicitly to the int row of getMediaInfos.
enum MediaRow : int { kMediaRow = 0, kVideoStreamRow = 1, kCaptioningStreamRow = 2, kAudioStreamRow = 3 };

// Any other row throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getMediaInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllMediaInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                            std::vector<XML_TAG_PROCESSED>& list);

void fillMediaTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                  const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
void fillVideoStreamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
void fillAudioStreamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
