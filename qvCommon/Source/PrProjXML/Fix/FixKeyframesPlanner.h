#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Registers under fixKeyFrames_projectItem the keyframed parameters of a clip project item's master clip
// chains, and under fixKeyFrames_trackItem those of a track item's own chain. Always a success.
QvResult getKeyFramesToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
