#pragma once

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"

#include <memory>
#include <vector>

// Appends the media sources behind `item` and, for a merged clip, its sequence sources and the media
// sources of the clips inside that sequence (one level deep). Throws std::runtime_error when a clip
// inside a merged clip's sequence shows a sequence.
void getMediaSourceFromProjectItem(std::shared_ptr<ProjectInfosXML> index,
                                   std::shared_ptr<ClipProjectItemXMLInfos> item,
                                   std::vector<std::shared_ptr<MediaSourceXMLInfos>>& mediaSources,
                                   std::vector<std::shared_ptr<SequenceSourceXMLInfos>>& sequenceSources);
