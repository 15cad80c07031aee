/*
 * Fills sequence, preview and persistent-group records from the lines of their elements. Each fill
 * function fetches its record by id, marks it on the opening line and hands later lines to a
 * reader that stores values and links to referenced records. Sequences and persistent groups also
 * need to know which container they are in, so they keep a sub-state in the caller's counter. That
 * counter must carry over between the lines of one element and start outside the sub-state values,
 * as nothing here resets it.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SequenceReaders.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

namespace prprojXML {

namespace {

// Sub-states of a sequence; neither ends before the element does.
constexpr int kInTrackGroups = 1;
constexpr int kInPersistentGroups = 2;

// Has the same number as kInTrackGroups; the two do not clash, because each reader compares its
// counter only with its own constants.
constexpr int kInTrackItemGroup = 1;

void readSequenceLine(ProjectInfosXML& project, SequenceXMLInfos& sequence, const qvUtf8String& line,
                      int& subState) {
    readText(line, "<Name>", "</Name>", sequence.name);
    if (lineHas(line, "<TrackGroups "))
        subState = kInTrackGroups;
    // Tested after the state may have changed, so a reference on the container's own line counts
    // too. Before the container, and after the state moves on, a Second tag is ignored.
    if (subState == kInTrackGroups) {
        if (auto group = getReferencedRecord<TrackGroupXMLInfos>(project, project.trackGroupsInfos, line,
                                                                 "<Second ObjectRef=\""))
            sequence.trackGroups.push_back(group);
    }
    readBool(line, "<BE.Sequence.IsMergedClip>", "</BE.Sequence.IsMergedClip>",
             sequence.beSequenceIsMergedClip);
    // Replaces the track-group state, so later Second references no longer add track groups.
    if (lineHas(line, "<PersistentGroupContainer "))
        subState = kInPersistentGroups;
    if (subState == kInPersistentGroups && (lineHas(line, "<Group ") || lineHas(line, "<Link "))) {
        // The marker omits the tag name because it has to match both Group and Link lines.
        if (auto group = getReferencedRecord<PersistentGroupXMLInfos>(project, project.persistentGroupInfos,
                                                                      line, "ObjectRef=\""))
            sequence.persistentGroups.push_back(group);
    }
}

void readPreviewLine(ProjectInfosXML& project, PreviewsMediaSerializerXMLInfos& preview,
                     const qvUtf8String& line) {
    // Only a found reference is assigned, so lines with other tags leave the media link alone.
    if (auto media =
            getReferencedRecord<MediaXMLInfos>(project, project.mediasInfos, line, "Media ObjectURef=\""))
        preview.media = media;
    readInt64(line, "<Start>", "</Start>", preview.start);
    readInt64(line, "<End>", "</End>", preview.end);
}

void readPersistentGroupLine(ProjectInfosXML& project, PersistentGroupXMLInfos& group,
                             const qvUtf8String& line, int& subState) {
    if (lineHas(line, "<TrackItemGroup ")) {
        subState = kInTrackItemGroup;
        // Entering the container ends the work on this line, so a track item on the same line is
        // not read.
        return;
    }
    // The trailing space keeps the tag apart from the longer TrackItemGroup.
    if (subState != kInTrackItemGroup || !lineHas(line, "<TrackItem "))
        return;
    if (auto item = getReferencedRecord<ClipTrackItemXMLInfos>(project, project.clipTrackItemInfos, line,
                                                               "ObjectRef=\""))
        group.trackItems.push_back(item);
}

} // namespace

void fillSequenceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                     const qvUtf8String& id, bool isBegin, int& counter, bool&) {
    const auto sequence =
        projectInfosXML->getOrCreateInMap<SequenceXMLInfos>(projectInfosXML->sequencesInfos, id);
    if (!sequence)
        return;
    if (isBegin)
        sequence->initialised = true;
    else
        readSequenceLine(*projectInfosXML, *sequence, line, counter);
}

void fillPreviewMediaSerializerTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                                   const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto preview = projectInfosXML->getOrCreateInMap<PreviewsMediaSerializerXMLInfos>(
        projectInfosXML->previewsMediaSerializerInfos, id);
    if (!preview)
        return;
    if (isBegin)
        preview->initialised = true;
    else
        readPreviewLine(*projectInfosXML, *preview, line);
}

void fillPersistentGroupTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int& counter, bool&) {
    const auto group =
        projectInfosXML->getOrCreateInMap<PersistentGroupXMLInfos>(projectInfosXML->persistentGroupInfos, id);
    if (!group)
        return;
    if (isBegin)
        group->initialised = true;
    else
        readPersistentGroupLine(*projectInfosXML, *group, line, counter);
}

} // namespace prprojXML
