/*
 * Writes Premiere project XML as strings and runs the sequence step on it, so tests need no
 * project files. The free functions each return elements or lines of text that callers join into
 * one body; elements find each other only by matching ids, ObjectRef to ObjectID and ObjectURef to
 * ObjectUID. AnalysisFixture parses the body once when constructed, and each build() call then
 * adds one sequence's records to the same infos and result. The multicam set and the two maps have
 * to be filled before the build that uses them.
 */
#pragma once

#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLSequenceStep.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace dmtest {

// For targets declared with an ObjectID, such as clips, subclips, track items and component
// chains. Like the other helpers here it escapes nothing.
inline std::string ref(const std::string& element, const std::string& id) {
    return "<" + element + " ObjectRef=\"" + id + "\"/>";
}

// For targets declared with an ObjectUID, such as media, master clips and sequences.
inline std::string uref(const std::string& element, const std::string& id) {
    return "<" + element + " ObjectURef=\"" + id + "\"/>";
}

// The value is inserted as it stands, so text with special characters must arrive already escaped.
inline std::string valueOf(const std::string& element, const std::string& value) {
    return "<" + element + ">" + value + "</" + element + ">";
}

// The attribute is a parameter because lists differ in how they point at their entries: a track is
// named by ObjectURef, a track item by ObjectRef. For example, ("Track", 0, "ObjectURef", "tv")
// gives <Track Index="0" ObjectURef="tv"/>.
inline std::string indexed(const std::string& entry, int index, const std::string& attribute,
                           const std::string& id) {
    return "<" + entry + " Index=\"" + std::to_string(index) + "\" " + attribute + "=\"" + id + "\"/>";
}

// A project index read from XML by every tag family, with the analysis it is built into.
struct AnalysisFixture {
    // The XML is read here and not in build(), so the body must already contain every element that
    // a later build refers to.
    explicit AnalysisFixture(const std::string& body)
        : index(readWith({prprojXMLGetProjectInfos::addAllTagProcessorsToList}, projectXml(body))) {}

    // Runs the per-sequence step for `uid`, merged-clip sequences being the caller's to order.
    void build(const std::string& uid) {
        // The context is made anew for each call, but what the step writes lands in this fixture's
        // members. Records and errors of several builds therefore add up, and a merged sequence
        // must be built before the sequences that share its components.
        SequenceStepContext context{
            *index, infos, result, multicam, masterClipToProjectItem, sequenceToProjectItem};
        auto sequence = recordOf<SequenceXMLInfos>(index->sequencesInfos, uid);
        fillSequenceInfos(context, qvUtf8String(uid), sequence.get());
    }

    // Looks an item up by ObjectID, not by node ID, and returns null when there is none. Unlike
    // at() it does not throw, and it adds no entry to the map.
    std::shared_ptr<TrackItemInfos> item(const std::string& objectId) const {
        const auto found = infos.objectIDToTrackItemInfos.find(qvUtf8String(objectId));
        return found == infos.objectIDToTrackItemInfos.end() ? nullptr : found->second;
    }

    // Filled by the constructor; the step also writes to it, for instance the project item that
    // owns a merged clip component.
    std::shared_ptr<ProjectInfosXML> index;
    ProjectInfos infos;
    // Receives the errors that the step reports without throwing, so a test may have to check it
    // even after build() returned normally.
    QvResult result;
    // UIDs of the sequences that count as multicam clips.
    std::unordered_set<qvUtf8String> multicam;
    // From master clip UID to project item UID. The XML does not fill it; an item whose master
    // clip has no entry here is logged as having no project item.
    std::map<qvUtf8String, qvUtf8String> masterClipToProjectItem;
    // From sequence UID to project item UID. A merged sequence needs its entry, or items on its
    // components make the step throw.
    std::map<qvUtf8String, qvUtf8String> sequenceToProjectItem;
};

// A "VideoStream" or "AudioStream" of `duration` ticks at one frame or sample per `tickRate` ticks.
inline std::string stream(const std::string& kind, const std::string& id, int64_t tickRate, int64_t duration,
                          const std::vector<std::string>& extra = {}) {
    // FrameRate holds the length of one frame or sample, so a larger number means a slower rate: a
    // duration of 84672000 at 8467200 is 10 frames.
    std::vector<std::string> lines = {valueOf("Duration", std::to_string(duration)),
                                      valueOf("FrameRate", std::to_string(tickRate))};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element(kind, "ObjectID", id, lines);
}

// A clip of `kind` ("VideoClip", "AudioClip", ...) over `source`, with `extra` lines inside <Clip>.
inline std::string sourceClip(const std::string& kind, const std::string& id, const std::string& source,
                              const std::vector<std::string>& extra = {}) {
    // The extra lines go between the Source and the closing tag, where values such as InPoint or
    // PlaybackSpeed belong. Without them the clip has nothing but its source.
    std::vector<std::string> lines = {"<Clip Version=\"18\">", ref("Source", source)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("</Clip>");
    return element(kind, "ObjectID", id, lines);
}

inline std::string subClipElement(const std::string& id, const std::string& name, const std::string& clip,
                                  const std::string& masterClip) {
    // A track item refers to this element, which leads on both to the clip and to the master clip.
    // The two references differ in kind because a clip has an ObjectID and a master clip an
    // ObjectUID.
    return element("SubClip", "ObjectID", id,
                   {ref("Clip", clip), uref("MasterClip", masterClip), valueOf("Name", name)});
}

// A video sequence source over `sequenceUid`, with `extra` lines after <SequenceSource>.
inline std::string sequenceSourceElement(const std::string& id, const std::string& sequenceUid,
                                         const std::vector<std::string>& extra = {}) {
    // In contrast to sourceClip(), the extra lines follow the closed inner block and are direct
    // children of the VideoSequenceSource.
    std::vector<std::string> lines = {"<SequenceSource Version=\"4\">", uref("Sequence", sequenceUid),
                                      "</SequenceSource>"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element("VideoSequenceSource", "ObjectID", id, lines);
}

// A clip project item <ID> node, master clip, clip, media source and medium, all under `name`.
inline std::string mediaClip(const std::string& name, const std::string& clipKind,
                             const std::vector<std::string>& clipLines = {},
                             bool mergedClipComponent = false) {
    // All ids derive from the name: "shot" gives shot-media, shot-src, shot-clip, shot-mc and
    // shot-sc, and the file /Media/shot.mov. A name may therefore be used once per project. Track
    // items take the "-sc" id, while clipProjectItem() takes the "-mc" id and has to be called
    // separately when a project item is needed. The source is a VideoMediaSource even for an
    // AudioClip. The component flag is written only when asked for; otherwise an empty line takes
    // its place.
    return element("Media", "ObjectUID", name + "-media", {"<FilePath>/Media/" + name + ".mov</FilePath>"}) +
           element("VideoMediaSource", "ObjectID", name + "-src",
                   {"<MediaSource Version=\"4\">", uref("Media", name + "-media"), "</MediaSource>",
                    "<OriginalDuration>1000</OriginalDuration>"}) +
           sourceClip(clipKind, name + "-clip", name + "-src", clipLines) +
           element("MasterClip", "ObjectUID", name + "-mc",
                   {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", name + "-clip"), "</Clips>",
                    "<Name>" + name + "</Name>",
                    mergedClipComponent ? "<MZ.MergeClipUtils.IsComponentMasterClip>true</"
                                          "MZ.MergeClipUtils.IsComponentMasterClip>"
                                        : ""}) +
           subClipElement(name + "-sc", name, name + "-clip", name + "-mc");
}

inline std::string clipProjectItem(const std::string& uid, const std::string& nodeId,
                                   const std::string& masterClip) {
    // The item has two identifiers. The maps of the fixture use the uid, while ProjectInfos files
    // the record under the nodeId. The uid also serves as its name.
    return element("ClipProjectItem", "ObjectUID", uid,
                   {"<ProjectItem Version=\"1\">", "<Node Version=\"1\">", "<ID>" + nodeId + "</ID>",
                    "</Node>", "<Name>" + uid + "</Name>", "</ProjectItem>", uref("MasterClip", masterClip)});
}

// A clip track item on `subClip` from `start` to `end` with extra lines inside <ClipTrackItem>.
inline std::string trackItem(const std::string& kind, const std::string& id, const std::string& subClip,
                             const std::vector<std::string>& extra = {}, int64_t start = 100,
                             int64_t end = 200) {
    // The node ID is the object ID with an "n" in front, so a test can tell which of the two a
    // record or message uses. The extra lines come after the SubClip reference, which is where
    // transitions and an OriginalSubClip go.
    std::vector<std::string> lines = {"<ClipTrackItem Version=\"8\">",
                                      "<TrackItem Version=\"3\">",
                                      "<Node Version=\"1\">",
                                      "<ID>n" + id + "</ID>",
                                      "</Node>",
                                      "<Start>" + std::to_string(start) + "</Start>",
                                      "<End>" + std::to_string(end) + "</End>",
                                      "</TrackItem>",
                                      ref("SubClip", subClip)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("</ClipTrackItem>");
    return element(kind, "ObjectID", id, lines);
}

// A clip track item laid out as Premiere saves it: no <ID> in its TrackItem block; an audio item's
// <ID> (`trailingId`) follows its ClipTrackItem. `owner` lines (its component chain) come first.
inline std::string savedTrackItem(const std::string& kind, const std::string& id, const std::string& subClip,
                                  const std::string& trailingId = "",
                                  const std::vector<std::string>& owner = {}) {
    // The owner lines, usually from ownsChain(), stand ahead of the TrackItem block. Start and end
    // are fixed at 100 and 200.
    std::vector<std::string> lines = {"<ClipTrackItem Version=\"8\">"};
    lines.insert(lines.end(), owner.begin(), owner.end());
    lines.insert(lines.end(), {"<TrackItem Version=\"3\">", "<Start>100</Start>", "<End>200</End>",
                               "</TrackItem>", ref("SubClip", subClip), "</ClipTrackItem>"});
    // The ID sits outside the ClipTrackItem block, directly under the item. With an empty argument
    // the element has no ID line at all.
    if (!trailingId.empty())
        lines.push_back("<ID>" + trailingId + "</ID>");
    return element(kind, "ObjectID", id, lines);
}

inline std::string track(const std::string& kind, const std::string& uid,
                         const std::vector<std::string>& items,
                         const std::vector<std::string>& transitions = {},
                         const std::vector<std::string>& extra = {}) {
    // Items and transitions are both written as TrackItem entries within TrackItems; only the
    // enclosing ClipItems or TransitionItems block tells them apart. The extra lines follow the
    // ClipTrack block, as ChannelType does for audio tracks.
    std::vector<std::string> lines = {"<ClipTrack Version=\"2\">", "<ClipItems Version=\"3\">",
                                      "<TrackItems Version=\"1\">"};
    // The Index is the position in the argument. Ids are not checked, so a list may name an item
    // that does not exist.
    for (size_t i = 0; i < items.size(); ++i)
        lines.push_back(indexed("TrackItem", static_cast<int>(i), "ObjectRef", items[i]));
    lines.insert(lines.end(), {"</TrackItems>", "</ClipItems>", "<TransitionItems Version=\"3\">",
                               "<TrackItems Version=\"1\">"});
    for (size_t i = 0; i < transitions.size(); ++i)
        lines.push_back(indexed("TrackItem", static_cast<int>(i), "ObjectRef", transitions[i]));
    lines.insert(lines.end(), {"</TrackItems>", "</TransitionItems>", "</ClipTrack>"});
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element(kind, "ObjectUID", uid, lines);
}

inline std::string trackGroup(const std::string& kind, const std::string& id,
                              const std::vector<std::string>& tracks,
                              const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<TrackGroup Version=\"1\">", "<Tracks Version=\"1\">"};
    // Tracks are declared with an ObjectUID, hence ObjectURef here, in contrast to the items
    // inside a track.
    for (size_t i = 0; i < tracks.size(); ++i)
        lines.push_back(indexed("Track", static_cast<int>(i), "ObjectURef", tracks[i]));
    // Every group gets the same fixed rate, which is the one tests find again in the sequence. The
    // extra lines come after the inner TrackGroup block, for example FrameRect or FieldType.
    lines.insert(lines.end(), {"</Tracks>", "<FrameRate>8467200</FrameRate>", "</TrackGroup>"});
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element(kind, "ObjectID", id, lines);
}

inline std::string sequence(const std::string& uid, const std::string& name,
                            const std::vector<std::string>& groups, bool merged = false) {
    std::vector<std::string> lines = {"<TrackGroups Version=\"1\">"};
    // Each group is wrapped in an indexed entry in which only Second carries the reference; First
    // is filler. The wrapper has the same tag as the block inside trackGroup().
    for (size_t i = 0; i < groups.size(); ++i)
        lines.insert(lines.end(), {"<TrackGroup Version=\"1\" Index=\"" + std::to_string(i) + "\">",
                                   "<First>f</First>", ref("Second", groups[i]), "</TrackGroup>"});
    lines.insert(lines.end(), {"</TrackGroups>", "<Name>" + name + "</Name>"});
    // The flag is left out for ordinary sequences, not written as false.
    if (merged)
        lines.push_back("<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>");
    return element("Sequence", "ObjectUID", uid, lines);
}

// Empty keyframes leave the Keyframes element out, which gives a parameter that has none.
// Otherwise the text is passed through unchanged.
inline std::string keyframedParam(const std::string& id, const std::string& keyframes) {
    std::vector<std::string> lines = {"<ParameterID>1</ParameterID>"};
    if (!keyframes.empty())
        lines.push_back("<Keyframes>" + keyframes + "</Keyframes>");
    return element("VideoComponentParam", "ObjectID", id, lines);
}

inline std::string filterComponent(const std::string& id, const std::vector<std::string>& params,
                                   const std::vector<std::string>& subComponents = {}) {
    // Parameters are listed by position and named by the ids given to keyframedParam().
    std::vector<std::string> lines = {"<Component Version=\"7\">", "<Params Version=\"1\">"};
    for (size_t i = 0; i < params.size(); ++i)
        lines.push_back(indexed("Param", static_cast<int>(i), "ObjectRef", params[i]));
    lines.push_back("</Params>");
    // Sub-components are components of their own, referred to by id. Without any, the whole block
    // is missing, whereas Params is written even when empty.
    if (!subComponents.empty()) {
        lines.push_back("<SubComponents Version=\"1\">");
        for (size_t i = 0; i < subComponents.size(); ++i)
            lines.push_back(indexed("SubComponent", static_cast<int>(i), "ObjectRef", subComponents[i]));
        lines.push_back("</SubComponents>");
    }
    lines.push_back("</Component>");
    return element("VideoFilterComponent", "ObjectID", id, lines);
}

inline std::string componentChain(const std::string& id, const std::vector<std::string>& components) {
    // The components keep the order of the argument, with the position as Index. The chain takes
    // effect only where an element refers to it, see ownsChain().
    std::vector<std::string> lines = {"<ComponentChain Version=\"3\">", "<Components Version=\"1\">"};
    for (size_t i = 0; i < components.size(); ++i)
        lines.push_back(indexed("Component", static_cast<int>(i), "ObjectRef", components[i]));
    lines.insert(lines.end(), {"</Components>", "</ComponentChain>"});
    return element("VideoComponentChain", "ObjectID", id, lines);
}

// The lines by which an element owns component chain `chain`.
inline std::vector<std::string> ownsChain(const std::string& chain) {
    // Returned as separate lines because they belong inside the owning element, for example as the
    // owner argument of savedTrackItem(). The reference is tagged Components although it points at
    // a whole chain, and its id must be the one given to componentChain().
    return {"<ComponentOwner Version=\"1\">", ref("Components", chain), "</ComponentOwner>"};
}

} // namespace dmtest
