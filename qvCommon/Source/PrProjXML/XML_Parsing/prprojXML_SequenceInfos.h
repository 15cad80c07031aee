#pragma once

#include "PrProjXML/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The sequence family, fifteen rows whose numbers callers rely on: 0 <Sequence>, 1-3 the video, audio
// and data track groups, 4-6 the video, audio and caption-data clip tracks, 7-8 the video and audio
// transition track items, 9-10 the video and audio clip track items, 11 <PreviewMediaSerializer>,
// 12 <PersistentGroup>, 13 <Link>, 14 <AudioMixTrack>.
namespace prprojXML {

// A row outside 0..14 throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getSequenceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllSequenceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                               std::vector<XML_TAG_PROCESSED>& list);

} // namespace prprojXML
