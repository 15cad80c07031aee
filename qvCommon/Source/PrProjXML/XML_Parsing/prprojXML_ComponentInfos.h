#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The component family: component chains, filter components and their parameters.
namespace prprojXML {

// Rows 0 VideoComponentChain, 1 AudioComponentChain, 2 VideoFilterComponent, 3 AudioFilterComponent,
// 4 VideoComponentParam, 5 AudioComponentParam, 6 PointComponentParam, 7 ArbVideoComponentParam,
// 8 VideoClipComponent; any other row throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getComponentInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllComponentInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                                std::vector<XML_TAG_PROCESSED>& list);

// The audio row (kAudioKind) marks an audio chain.
void fillComponentChainTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Keeps in `counter` which list of the element the lines belong to.
void fillFilterComponentTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
void fillComponentParamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
