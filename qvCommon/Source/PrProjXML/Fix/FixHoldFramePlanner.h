#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Registers under fixHoldFrame_trackItem the clip element behind each track item of a hold-frame
// action. Always a success.
QvResult getHoldFrameToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
