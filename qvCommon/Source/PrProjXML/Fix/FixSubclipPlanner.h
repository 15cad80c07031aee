#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Register under fixSubclip (soft boundaries) or fixHardSubclip (hard boundaries) the bounded media
// sources of the action's input path and every bounded sequence source behind a clip project item.
// Throw what getMediaSourceFromProjectItem throws. Otherwise always a success.
QvResult getSubclipToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
QvResult getHardSubclipToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
