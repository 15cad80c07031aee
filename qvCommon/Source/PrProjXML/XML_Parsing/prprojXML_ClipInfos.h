#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The clip family: master clips, sub clips and the five clip kinds.
namespace prprojXML {

enum ClipRow : int {
    kMasterClipRow = 0,
    kSubClipRow = 1,
    kVideoClipRow = 2,
    kAudioClipRow = 3,
    kTranscriptClipRow = 4,
    kRemixClipRow = 5,
    kDataClipRow = 6,
};

// Any other row throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getClipInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllClipInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                           std::vector<XML_TAG_PROCESSED>& list);

void fillMasterClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                       const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Records the row's type as the clip's kind on the begin line.
void fillClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                 const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Also registers the sub clip with the master clip it names.
void fillSubClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                    const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
