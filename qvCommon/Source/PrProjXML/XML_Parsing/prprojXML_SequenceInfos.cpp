/*
 * Maps the fifteen elements of a sequence, from the sequence itself down to track items and links,
 * to their fill functions. Each table row gives the opening and closing text, the attribute that
 * holds the id, a type and a function; the access functions turn rows into processors. Video,
 * audio and data variants share a function and differ by the kind passed as type. Persistent
 * groups and links use the same function with the same type, so their records land in the same
 * map.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"

#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceReaders.h"
#include "PrProjXML/XML_Parsing/prprojXML_TrackGroupReader.h"
#include "PrProjXML/XML_Parsing/prprojXML_TrackReaders.h"

#include <array>

namespace prprojXML {

namespace {

// The order is the precedence between these processors.
const std::array<FamilyRow, 15> kSequenceRows = {{
    {"<Sequence ", "</Sequence>", "ObjectUID=\"", 0, fillSequenceTag},
    {"<VideoTrackGroup ", "</VideoTrackGroup>", "ObjectID=\"", kVideoKind, fillTrackGroupsTag},
    {"<AudioTrackGroup ", "</AudioTrackGroup>", "ObjectID=\"", kAudioKind, fillTrackGroupsTag},
    {"<DataTrackGroup ", "</DataTrackGroup>", "ObjectID=\"", kDataKind, fillTrackGroupsTag},
    {"<VideoClipTrack ", "</VideoClipTrack>", "ObjectUID=\"", kVideoKind, fillTrackTag},
    {"<AudioClipTrack ", "</AudioClipTrack>", "ObjectUID=\"", kAudioKind, fillTrackTag},
    {"<CaptionDataClipTrack ", "</CaptionDataClipTrack>", "ObjectUID=\"", kDataKind, fillTrackTag},
    {"<VideoTransitionTrackItem ", "</VideoTransitionTrackItem>", "ObjectID=\"", kVideoKind,
     fillTransitionTrackItemTag},
    {"<AudioTransitionTrackItem ", "</AudioTransitionTrackItem>", "ObjectID=\"", kAudioKind,
     fillTransitionTrackItemTag},
    {"<VideoClipTrackItem ", "</VideoClipTrackItem>", "ObjectID=\"", kVideoKind, fillClipTrackItemTag},
    {"<AudioClipTrackItem ", "</AudioClipTrackItem>", "ObjectID=\"", kAudioKind, fillClipTrackItemTag},
    {"<PreviewMediaSerializer ", "</PreviewMediaSerializer>", "ObjectID=\"", 1,
     fillPreviewMediaSerializerTag},
    {"<PersistentGroup ", "</PersistentGroup>", "ObjectID=\"", 0, fillPersistentGroupTag},
    {"<Link ", "</Link>", "ObjectID=\"", 0, fillPersistentGroupTag},
    // An audio-mix track is read like a caption-data track.
    {"<AudioMixTrack ", "</AudioMixTrack>", "ObjectID=\"", kDataKind, fillTrackTag},
}};

} // namespace

// The row is a position in the table, so reordering rows for precedence also changes what callers
// get: 9 gives the video clip track item.
XML_TAG_PROCESSED getSequenceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kSequenceRows, projectInfosXML, row);
}

void addAllSequenceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                               std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kSequenceRows, projectInfosXML, list);
}

} // namespace prprojXML
