#pragma once

#include "PrProjXML/Analysis/SequenceInfos.h"
#include "PrProjXML/Analysis/TrackItemInfos.h"

#include <memory>

// Records `graphicTrackItem` on the project item of every video track item of `sequence` and, through
// the sequences those items show (merged clips aside), of every sequence below it. At depth 0 the items
// are also flagged as lying in a graphic-referenced sequence. A sequence that shows itself, directly or
// not, or nesting deeper than 1000 levels throws std::runtime_error "ERROR Graphic RECURSIVITY".
void AddGraphicTrackItemRef_To_AllSeqProjectItem(int depth, std::shared_ptr<SequenceInfos> sequence,
                                                 std::shared_ptr<TrackItemInfos> graphicTrackItem);
