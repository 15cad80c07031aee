#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/Fix/FixProject.h"

#include <memory>
#include <vector>

// Second-pass fix processors for marker and keyframe times, track-item clips and track orders. Each makes
// the callback of one XML_TAG_PROCESSED row; the callback keeps a reference to `fix`, which must outlive it.
XML_TAG_PROCESSED::Callback fixMarkerTag(FixProject& fix);
// Throws std::runtime_error for a keyframe list it must shift but cannot read.
XML_TAG_PROCESSED::Callback fixComponentParamTag(FixProject& fix);
XML_TAG_PROCESSED::Callback fixClipTag(FixProject& fix);
// The video and audio track-group rows share one buffer of held-back track lines. A Tracks block whose
// order is not a permutation of its lines' Index attributes is written back as it was.
XML_TAG_PROCESSED::Callback fixTrackGroupTag(FixProject& fix,
                                             std::shared_ptr<std::vector<qvUtf8String>> trackLineBuffer);
XML_TAG_PROCESSED::Callback fixClipTrackTag(FixProject& fix);
