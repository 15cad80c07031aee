#include "PrProjXML/ProjectInfos.h"

// Entry of the used-state pass; the pass itself is not built yet, so nothing is marked used.
void ProjectInfos::addUsedStateRecursively(int, std::shared_ptr<SequenceInfos>,
                                           std::shared_ptr<TrackItemInfos>, int64_t, int64_t) {}
