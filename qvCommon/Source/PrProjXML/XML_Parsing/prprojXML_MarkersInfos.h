#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <string>
#include <vector>

class ProjectInfosXML;

// The markers family: marker lists and the markers they hold.
namespace prprojXML {

// Rows 0 Markers (begin marker "<Markers ObjectID="), 1 Marker; any other row throws
// "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getMarkersInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllMarkersInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                              std::vector<XML_TAG_PROCESSED>& list);

// These two take the line and the id as their bytes.
void fillMarkersTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, std::string& line,
                    const std::string& id, bool isBegin, int& counter, bool& removeLine);
void fillMarkerTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, std::string& line,
                   const std::string& id, bool isBegin, int& counter, bool& removeLine);

} // namespace prprojXML
