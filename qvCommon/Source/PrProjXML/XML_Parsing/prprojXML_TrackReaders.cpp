/*
 * Turns the lines of track, clip item and transition item elements into records of the project
 * index. Each reader takes one line per call, with the id of its element: the begin line marks the
 * record and sets its kind, and the other lines are tried against the tags that the record knows.
 * Tracks and clip items keep their place inside the element in `counter`, so the lines have to
 * come in file order. Clip items refer to other records by weak references, looked up in the maps
 * of the index.
 */
#include "PrProjXML/XML_Parsing/prprojXML_TrackReaders.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLIndexedChild.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"

namespace prprojXML {

namespace {

// Sub-states of a track; the transition items end the clip items, nothing ends the transition items.
constexpr int kInClipItems = 1;
constexpr int kInTransitionItems = 2;

// Sub-state of a clip track item. The number equals kInClipItems, but it is compared only in
// readClipItemId, which never sees the counter values of the track reader.
constexpr int kInTrackItemBlock = 1;

// The log site names fillTrackTag, the public entry point, although readTrackItemLine is the
// function that passes these texts on.
constexpr IndexedChildTexts kClipItemTexts = {
    "ObjectRef", "Impossible to get Value and Index from Clip TrackItem tag in Track : ",
    "When getting Clip index from Track - Impossible to convert index to Str. Str : ", " Track ID : ",
    QvLogSite(__FILE__, "fillTrackTag")};
constexpr IndexedChildTexts kTransitionItemTexts = {
    "ObjectRef", "Impossible to get Value and Index from Transition TrackItem tag in Track : ",
    "When getting Transition index from Track - Impossible to convert index to Str. Str : ", " Track ID : ",
    QvLogSite(__FILE__, "fillTrackTag")};

// Both sections of a track use the same <TrackItem> tag, so only the sub-state tells which map and
// which list the child belongs to. In any other state the line is dropped.
void readTrackItemLine(ProjectInfosXML& project, TrackXMLInfos& track, const qvUtf8String& line,
                       int subState) {
    if (subState == kInClipItems)
        appendIndexedChild(project, project.clipTrackItemInfos, line, kClipItemTexts, track.id,
                           track.clipItems);
    else if (subState == kInTransitionItems)
        appendIndexedChild(project, project.transitionTrackItemInfos, line, kTransitionItemTexts, track.id,
                           track.transitionItems);
}

void readTrackLine(ProjectInfosXML& project, TrackXMLInfos& track, const qvUtf8String& line, int& subState) {
    // Caption-data and audio-mix tracks carry no items.
    if (track.type == kDataTrackType) {
        readText(line, "<ParentStyle ObjectURef=\"", "\"/>", track.parentStyle);
        return;
    }
    // These run on each line of the track whatever the sub-state.
    readInt64(line, "<ChannelType>", "</ChannelType>", track.channelType);
    readText(line, "<Components ObjectRef=\"", "\"/>", track.components);
    // The section test comes before the item test, so that an item is filed under the section
    // opened last. The space that ends the marker keeps closing tags such as </ClipItems> from
    // matching.
    if (lineHas(line, "<ClipItems "))
        subState = kInClipItems;
    else if (lineHas(line, "<TransitionItems "))
        subState = kInTransitionItems;
    if (lineHas(line, "<TrackItem "))
        readTrackItemLine(project, track, line, subState);
}

// Leaves the field alone when no record comes back, so the many lines without this marker do not
// wipe a reference set by an earlier line.
template <typename T>
void readReference(ProjectInfosXML& project, TagXMLInfosMap& map, const qvUtf8String& line,
                   const char* marker, std::weak_ptr<T>& field) {
    if (auto target = getReferencedRecord<T>(project, map, line, marker))
        field = target;
}

// Only the item's own <ID>, inside its TrackItem block, names it.
void readClipItemId(const ProjectInfosXML& project, ClipTrackItemXMLInfos& item, const qvUtf8String& line,
                    int& subState) {
    if (lineHas(line, "<TrackItem "))
        subState = kInTrackItemBlock;
    // An <ID> seen before the block opens or after it closes belongs to something else and is
    // ignored.
    if (subState != kInTrackItemBlock)
        return;
    // Without the option the block is still followed, but no ID is stored.
    if (project.fillPrProIDs)
        readText(line, "<ID>", "</ID>", item.prProID);
    // Tested last, so the closing line itself still counts as inside the block.
    if (lineHas(line, "</TrackItem>"))
        subState = 0;
}

void readClipItemLine(ProjectInfosXML& project, ClipTrackItemXMLInfos& item, const qvUtf8String& line,
                      int& subState) {
    readClipItemId(project, item, line, subState);
    readReference(project, project.componentChainInfos, line, "<Components ObjectRef=\"", item.components);
    readReference(project, project.subClipInfos, line, "<SubClip ObjectRef=\"", item.subClip);
    // Both sub-clip tags resolve in the same map; only the marker decides which field is set.
    readReference(project, project.subClipInfos, line, "<OriginalSubClip ObjectRef=\"", item.originalSubClip);
    readReference(project, project.transitionTrackItemInfos, line, "<HeadTransition ObjectRef=\"",
                  item.headTransition);
    readReference(project, project.transitionTrackItemInfos, line, "<TailTransition ObjectRef=\"",
                  item.tailTransition);
    readInt64(line, "<Start>", "</Start>", item.start);
    readInt64(line, "<End>", "</End>", item.end);
    readBool(line, "<IsMuted>", "</IsMuted>", item.isMuted);
}

// Keeps no sub-state: unlike for a clip item, an <ID> on any line passed here is taken as the
// item's own.
void readTransitionLine(const ProjectInfosXML& project, TransitionTrackItemXMLInfos& item,
                        const qvUtf8String& line) {
    if (project.fillPrProIDs)
        readText(line, "<ID>", "</ID>", item.prProID);
    readText(line, "<DisplayName>", "</DisplayName>", item.displayName);
    readText(line, "<MatchName>", "</MatchName>", item.matchName);
    readInt64(line, "<Start>", "</Start>", item.start);
    readInt64(line, "<End>", "</End>", item.end);
    readBool(line, "<HasIncomingClip>", "</HasIncomingClip>", item.hasIncomingClip);
    readBool(line, "<HasOutgoingClip>", "</HasOutgoingClip>", item.hasOutgoingClip);
}

} // namespace

void fillTrackTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                  const qvUtf8String& id, bool isBegin, int& counter, bool&) {
    const auto track = projectInfosXML->getOrCreateInMap<TrackXMLInfos>(projectInfosXML->trackInfos, id);
    if (!track)
        return;
    if (!isBegin) {
        readTrackLine(*projectInfosXML, *track, line, counter);
        return;
    }
    // The begin line only marks the record and gives its type; no other field is read from it.
    track->initialised = true;
    // Has to be set before the inner lines come, because readTrackLine branches on the track type.
    track->type = trackTypeOfKind(type);
}

void fillClipTrackItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                          const qvUtf8String& id, bool isBegin, int& counter, bool&) {
    const auto item =
        projectInfosXML->getOrCreateInMap<ClipTrackItemXMLInfos>(projectInfosXML->clipTrackItemInfos, id);
    if (!item)
        return;
    if (!isBegin) {
        readClipItemLine(*projectInfosXML, *item, line, counter);
        return;
    }
    item->initialised = true;
    // Every kind other than audio leaves this false.
    item->isAudio = type == kAudioKind;
}

void fillTransitionTrackItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                qvUtf8String& line, const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto item = projectInfosXML->getOrCreateInMap<TransitionTrackItemXMLInfos>(
        projectInfosXML->transitionTrackItemInfos, id);
    if (!item)
        return;
    if (!isBegin) {
        readTransitionLine(*projectInfosXML, *item, line);
        return;
    }
    item->initialised = true;
    item->isAudio = type == kAudioKind;
}

} // namespace prprojXML
