#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "Utils/QvResult.h"

#include <memory>

// Registers under setSeqTrackOrder the track groups, and their tracks, whose order a setSeqTrackOrder
// action changes. A group whose order is not a permutation of its track indices is left as it is, with
// an ERR line. Always a success.
QvResult getSeqTrackOrderToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix);
