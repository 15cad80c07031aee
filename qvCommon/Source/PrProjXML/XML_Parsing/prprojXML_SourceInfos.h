#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The source family: <VideoSequenceSource> (row 0), <AudioSequenceSource> (1), <VideoMediaSource> (2),
// <AudioMediaSource> (3), <DataMediaSource> (4).
namespace prprojXML {

// A row outside 0..4 throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getSourceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllSourceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                             std::vector<XML_TAG_PROCESSED>& list);

void fillSequenceSourceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Type 2 marks a data media source.
void fillMediaSourceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
