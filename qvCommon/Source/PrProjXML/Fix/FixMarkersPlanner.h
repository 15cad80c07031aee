#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Registers under fixMarkers_projectItem every marker of every clip of a clip project item's master
// clip. Always a success.
QvResult getMarkersToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
