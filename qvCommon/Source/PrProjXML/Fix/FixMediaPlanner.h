#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Registers under replaceMediaPath the media and file project items whose path a replaceMediaPath
// action changes; an item whose media already show the output path makes its action successful.
// Throws what getMediaSourceFromProjectItem throws. Otherwise always a success.
QvResult getMediaToReplace(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
