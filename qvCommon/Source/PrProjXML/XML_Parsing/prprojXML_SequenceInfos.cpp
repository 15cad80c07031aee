#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"

#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceReaders.h"
#include "PrProjXML/XML_Parsing/prprojXML_TrackGroupReader.h"
#include "PrProjXML/XML_Parsing/prprojXML_TrackReaders.h"

#include <array>

namespace prprojXML {

namespace {

// The order is the precedence between these processors.
const std::array<FamilyRow, 15> kSequenceRows = {{
    {"<Sequence ", "</Sequence>", "ObjectUID=\"", 0, fillSequenceTag},
    {"<VideoTrackGroup ", "</VideoTrackGroup>", "ObjectID=\"", 0, fillTrackGroupsTag},
    {"<AudioTrackGroup ", "</AudioTrackGroup>", "ObjectID=\"", 1, fillTrackGroupsTag},
    {"<DataTrackGroup ", "</DataTrackGroup>", "ObjectID=\"", 2, fillTrackGroupsTag},
    {"<VideoClipTrack ", "</VideoClipTrack>", "ObjectUID=\"", 0, fillTrackTag},
    {"<AudioClipTrack ", "</AudioClipTrack>", "ObjectUID=\"", 1, fillTrackTag},
    {"<CaptionDataClipTrack ", "</CaptionDataClipTrack>", "ObjectUID=\"", 2, fillTrackTag},
    {"<VideoTransitionTrackItem ", "</VideoTransitionTrackItem>", "ObjectID=\"", 0,
     fillTransitionTrackItemTag},
    {"<AudioTransitionTrackItem ", "</AudioTransitionTrackItem>", "ObjectID=\"", 1,
     fillTransitionTrackItemTag},
    {"<VideoClipTrackItem ", "</VideoClipTrackItem>", "ObjectID=\"", 0, fillClipTrackItemTag},
    {"<AudioClipTrackItem ", "</AudioClipTrackItem>", "ObjectID=\"", 1, fillClipTrackItemTag},
    {"<PreviewMediaSerializer ", "</PreviewMediaSerializer>", "ObjectID=\"", 1,
     fillPreviewMediaSerializerTag},
    {"<PersistentGroup ", "</PersistentGroup>", "ObjectID=\"", 0, fillPersistentGroupTag},
    {"<Link ", "</Link>", "ObjectID=\"", 0, fillPersistentGroupTag},
    // An audio-mix track is read like a caption-data track.
    {"<AudioMixTrack ", "</AudioMixTrack>", "ObjectID=\"", 2, fillTrackTag},
}};

} // namespace

XML_TAG_PROCESSED getSequenceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kSequenceRows, projectInfosXML, row);
}

void addAllSequenceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                               std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kSequenceRows, projectInfosXML, list);
}

} // namespace prprojXML
