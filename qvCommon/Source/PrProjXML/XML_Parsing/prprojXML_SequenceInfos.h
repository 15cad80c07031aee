#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The sequence family, fifteen rows whose numbers callers rely on.
namespace prprojXML {

enum SequenceRow : int {
    kSequenceRow = 0,
    kVideoTrackGroupRow = 1,
    kAudioTrackGroupRow = 2,
    kDataTrackGroupRow = 3,
    kVideoClipTrackRow = 4,
    kAudioClipTrackRow = 5,
    kCaptionDataClipTrackRow = 6,
    kVideoTransitionTrackItemRow = 7,
    kAudioTransitionTrackItemRow = 8,
    kVideoClipTrackItemRow = 9,
    kAudioClipTrackItemRow = 10,
    kPreviewMediaSerializerRow = 11,
    kPersistentGroupRow = 12,
    kLinkRow = 13,
    kAudioMixTrackRow = 14,
};

// A row outside 0..14 throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getSequenceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllSequenceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                               std::vector<XML_TAG_PROCESSED>& list);

} // namespace prprojXML
