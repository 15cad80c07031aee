/*
 * Builds the XML of a made-up Premiere project in memory, its size set by the counts of a Shape,
 * within the constructor. The project is a flat run of objects that refer to each other by id.
 * Text is only appended, so a method writes the objects it needs before it opens its own element,
 * or draws their ids first and writes them after closing it. Clips of the bins collect in
 * m_mediaClips, the sequences fill their tracks from there, and the root bin, written last, lists
 * the bins, the sequences and the remaining items.
 */
#include "support/ProjectGenerator.h"

#include <cstdio>
#include <utility>

namespace dmtest {

namespace {

// Premiere ticks: one second, one frame at 25 fps, one sample at 48 kHz.
constexpr int64_t kTicksPerSecond = 254016000000;
// This division and the next are exact: a frame is 10160640000 ticks and a sample 5292000, so
// multiples of them carry no rounding.
constexpr int64_t kFrameTicks = kTicksPerSecond / 25;
constexpr int64_t kSampleTicks = kTicksPerSecond / 48000;
// The length of a track item, four seconds. Items start at multiples of it and so lie end to end.
constexpr int64_t kItemTicks = 4 * kTicksPerSecond;

// Adds the quotation marks but no XML escaping, so it is meant for ids and numbers, which need
// none.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The part after the last slash. Without a slash find_last_of gives npos, npos + 1 wraps to 0, and
// the whole path comes back.
std::string pathName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

ProjectGenerator::ProjectGenerator(Shape shape) : m_shape(shape) {
    m_xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<PremiereData Version=\"3\">\n";
    writeProjectPanel();
    // Closes the root element, so an object written after this point would fall outside it.
    m_xml += "</PremiereData>\n";
}

// Draws the next ObjectID. These count in decimal, apart from the ObjectUIDs of nextUid. Drawing
// one writes nothing, so an id can be handed out before its object exists.
std::string ProjectGenerator::nextId() {
    return std::to_string(m_nextId++);
}

// Fills the last group of a fixed GUID pattern with a counter in twelve hex digits: 26 ends in
// 00000000001a. The text has 36 characters, which fit the 40 bytes with the closing NUL.
std::string ProjectGenerator::nextUid() {
    char text[40];
    std::snprintf(text, sizeof text, "5e0c1a2b-0000-4000-8000-%012llx", m_nextUid++);
    return text;
}

// Starts an object as a direct child of PremiereData and counts its kind; writeTrack numbers the
// tracks by that count. idAttribute is ObjectID for an id from nextId and ObjectUID for one from
// nextUid. Objects do not nest, so a close of the same kind has to come before the next open.
void ProjectGenerator::open(const std::string& kind, const char* idAttribute, const std::string& id) {
    ++m_counts[kind];
    m_xml += "\t<" + kind + " " + idAttribute + "=" + quoted(id) +
             " ClassID=\"00000000-0000-0000-0000-000000000000\" Version=\"1\">\n";
}

// Depth counts from the object's own element, which is already one tab in: depth 1 gives two tabs.
void ProjectGenerator::line(int depth, const std::string& text) {
    m_xml.append(static_cast<size_t>(depth) + 1, '\t');
    m_xml += text + "\n";
}

void ProjectGenerator::close(const std::string& kind) {
    m_xml += "\t</" + kind + ">\n";
}

// The text goes in as it is, so it must already be valid XML content. The JSON values pass because
// quotes and braces need no escaping between tags.
void ProjectGenerator::value(int depth, const std::string& element, const std::string& text) {
    line(depth, "<" + element + ">" + text + "</" + element + ">");
}

// For objects opened with ObjectID. Those opened with ObjectUID are named through uniqueReference,
// as the attribute has to match the sort of id.
void ProjectGenerator::reference(int depth, const std::string& element, const std::string& id) {
    line(depth, "<" + element + " ObjectRef=" + quoted(id) + "/>");
}

void ProjectGenerator::uniqueReference(int depth, const std::string& element, const std::string& uid) {
    line(depth, "<" + element + " ObjectURef=" + quoted(uid) + "/>");
}

// Lists the ids in the order given, with Index counting from 0. refAttribute is ObjectRef or
// ObjectURef, to suit the ids. Without ids the list element is still written, just empty.
void ProjectGenerator::indexedList(int depth, const std::string& list, const std::string& entry,
                                   const char* refAttribute, const std::vector<std::string>& ids) {
    line(depth, "<" + list + " Version=\"1\">");
    for (size_t i = 0; i < ids.size(); ++i)
        line(depth + 1, "<" + entry + " Index=" + quoted(std::to_string(i)) + " " + refAttribute + "=" +
                            quoted(ids[i]) + "/>");
    line(depth, "</" + list + ">");
}

// The order matters: the style item's id is drawn first because effects and caption tracks name
// it, and the bins come before the sequences because these pick their clips from what writeBin
// collected. The root item has to wait until its children's ids are known.
void ProjectGenerator::writeProjectPanel() {
    m_styleItem = nextUid();
    std::vector<std::string> rootItems;
    for (int bin = 0; bin < m_shape.bins; ++bin)
        rootItems.push_back(writeBin(bin));
    rootItems.push_back(writeCaptionClip().projectItem);
    ClipIds previous;
    for (int sequence = 0; sequence < m_shape.sequences; ++sequence) {
        // Each sequence after the first is given the one before it to nest. With a video track
        // that has items, three sequences form a chain: the third holds the second, which holds
        // the first. The assignment happens after the call returns, so the pointer reads the
        // earlier ids throughout the call.
        previous = writeSequence(sequence, sequence == 0 ? nullptr : &previous);
        rootItems.push_back(previous.projectItem);
    }
    // Writes the style item at last, under the id that the sequences have already referred to.
    writeProjectItem("StyleProjectItem", m_styleItem, "Caption Style", {}, {});
    const std::string file = nextUid();
    writeProjectItem("FileProjectItem", file, "notes.txt", {},
                     {"<FullPath>/Volumes/Media/notes.txt</FullPath>"});
    const std::string preset = nextUid();
    writeProjectItem("PresetProjectItem", preset, "Warm Look", {}, {});
    const std::string smartBin = nextUid();
    writeProjectItem("SmartBinProjectItem", smartBin, "Recent", {}, {});
    rootItems.insert(rootItems.end(), {m_styleItem, file, preset, smartBin});
    writeProjectItem("RootProjectItem", nextUid(), "Root Bin", rootItems, {});
}

// Writes one entry of the project panel. The container appears only where there are children, so a
// bin without clips has none, and extraLines follow as direct children of the item. The node id
// comes from m_nextNodeId, which sequences, track items and transitions draw from too, so that
// these share one numbering.
void ProjectGenerator::writeProjectItem(const std::string& kind, const std::string& uid,
                                        const std::string& name, const std::vector<std::string>& children,
                                        const std::vector<std::string>& extraLines) {
    open(kind, "ObjectUID", uid);
    line(1, "<ProjectItem Version=\"1\">");
    line(2, "<Node Version=\"1\">");
    value(3, "ID", std::to_string(m_nextNodeId++));
    line(2, "</Node>");
    value(2, "Name", name);
    line(1, "</ProjectItem>");
    if (!children.empty()) {
        line(1, "<ProjectItemContainer Version=\"1\">");
        indexedList(2, "Items", "Item", "ObjectURef", children);
        line(1, "</ProjectItemContainer>");
    }
    for (const std::string& extra : extraLines)
        line(1, extra);
    close(kind);
}

// Returns the bin's ObjectUID. Its clips also go to m_mediaClips, bin after bin, the pool from
// which writeTrackItems picks. Clip 2 of bin 1 is named "Shot 1-2".
std::string ProjectGenerator::writeBin(int bin) {
    const std::string binName = "Bin " + std::to_string(bin);
    std::vector<std::string> children;
    for (int clip = 0; clip < m_shape.clipsPerBin; ++clip) {
        const std::string name = "Shot " + std::to_string(bin) + "-" + std::to_string(clip);
        const ClipIds ids = writeMediaClip(name, "/Volumes/Media/" + binName + "/" + name + ".mov");
        m_mediaClips.push_back(ids);
        children.push_back(ids.projectItem);
    }
    const std::string uid = nextUid();
    writeProjectItem("BinProjectItem", uid, binName, children, {});
    return uid;
}

// Writes a clip with picture and sound as a chain of references: the project item leads to the
// master clip, this to a video and an audio clip, each of them to a source, and both sources to
// one Media. The ids returned are those that track items need to refer to the clip.
ProjectGenerator::ClipIds ProjectGenerator::writeMediaClip(const std::string& name, const std::string& path) {
    // A braced list is evaluated from left to right, so the ids are drawn in a fixed order.
    const ClipIds ids{nextUid(), nextUid(), nextId(), nextId()};
    const std::string media = writeMedia(path, "VideoStream", true);
    const std::string videoSource = nextId();
    const std::string audioSource = nextId();
    const std::string mediaLine = "<Media ObjectURef=" + quoted(media) + "/>";
    writeSource("VideoMediaSource", videoSource, mediaLine);
    writeSource("AudioMediaSource", audioSource, mediaLine);
    writeClip("VideoClip", ids.videoClip, videoSource, true);
    writeClip("AudioClip", ids.audioClip, audioSource, false);
    // With 0 effects both chains are written as objects whose component list is empty.
    const std::string videoChain = writeComponentChain(false, 0);
    const std::string audioChain = writeComponentChain(true, 0);
    writeMasterClip(ids, name,
                    {"<VideoComponentChain ObjectRef=" + quoted(videoChain) + "/>",
                     "<AudioComponentChain ObjectRef=" + quoted(audioChain) + "/>"});
    writeProjectItem("ClipProjectItem", ids.projectItem, name, {},
                     {"<MasterClip ObjectURef=" + quoted(ids.masterClip) + "/>"});
    return ids;
}

// Like writeMediaClip, but with a single data clip and without audio, markers or component chains.
// Its ids are not added to m_mediaClips, so the sequences do not place it on a track.
ProjectGenerator::ClipIds ProjectGenerator::writeCaptionClip() {
    // The data clip takes the videoClip slot, and the empty audioClip makes writeMasterClip list
    // one clip only.
    const ClipIds ids{nextUid(), nextUid(), nextId(), ""};
    const std::string media = writeMedia("/Volumes/Media/captions.srt", "CaptioningStream", false);
    const std::string source = nextId();
    writeSource("DataMediaSource", source, "<Media ObjectURef=" + quoted(media) + "/>");
    writeClip("DataClip", ids.videoClip, source, false);
    writeMasterClip(ids, "captions.srt", {});
    writeProjectItem("ClipProjectItem", ids.projectItem, "captions.srt", {},
                     {"<MasterClip ObjectURef=" + quoted(ids.masterClip) + "/>"});
    return ids;
}

void ProjectGenerator::writeMasterClip(const ClipIds& ids, const std::string& name,
                                       const std::vector<std::string>& extraLines) {
    // The order sets the Index: 0 for the picture and 1 for the sound where both exist.
    std::vector<std::string> clips{ids.videoClip};
    if (!ids.audioClip.empty())
        clips.push_back(ids.audioClip);
    open("MasterClip", "ObjectUID", ids.masterClip);
    indexedList(1, "Clips", "Clip", "ObjectRef", clips);
    for (const std::string& extra : extraLines)
        line(1, extra);
    value(1, "Name", name);
    close("MasterClip");
}

// The clip spans 0 to 60 seconds, the same length that writeStream and writeSource declare. With
// markers, the id of their container is drawn first, named inside the clip, and its object follows
// once the clip is closed.
void ProjectGenerator::writeClip(const std::string& kind, const std::string& id, const std::string& source,
                                 bool withMarkers) {
    const std::string markers = withMarkers ? nextId() : "";
    open(kind, "ObjectID", id);
    line(1, "<Clip Version=\"18\">");
    reference(2, "Source", source);
    value(2, "ClipID", nextUid());
    value(2, "InPoint", "0");
    value(2, "OutPoint", std::to_string(60 * kTicksPerSecond));
    if (withMarkers)
        reference(2, "Markers", markers);
    line(1, "</Clip>");
    close(kind);
    if (withMarkers)
        writeMarkers(markers);
}

// Draws the marker ids first because the list names the markers before they are written. Each
// entry pairs a new GUID with the marker's ObjectID. With markersPerClip at 0 the container is
// written with an empty list.
void ProjectGenerator::writeMarkers(const std::string& id) {
    std::vector<std::string> markers;
    for (int i = 0; i < m_shape.markersPerClip; ++i)
        markers.push_back(nextId());
    open("Markers", "ObjectID", id);
    line(1, "<ByGUID Version=\"1\">");
    for (const std::string& marker : markers) {
        line(2, "<Item Version=\"1\">");
        value(3, "First", nextUid());
        reference(3, "Second", marker);
        line(2, "</Item>");
    }
    line(1, "</ByGUID>");
    close("Markers");
    // Marker 0 stands at one second, 254016000000 ticks, marker 1 at two seconds, and so on; i + 1
    // keeps the first one off the clip's start.
    for (size_t i = 0; i < markers.size(); ++i) {
        open("Marker", "ObjectID", markers[i]);
        value(1, "Content",
              "{\"mStartTime\":{\"ticks\":" + std::to_string(static_cast<int64_t>(i + 1) * kTicksPerSecond) +
                  "},\"mName\":\"Marker " + std::to_string(i) + "\"}");
        close("Marker");
    }
}

// Returns the ObjectUID of the media. The referring element is VideoStream whatever streamKind
// says, so for the captions it points to a CaptioningStream object. Without audio no id is drawn
// for an audio stream and neither the reference nor the stream is written.
std::string ProjectGenerator::writeMedia(const std::string& path, const std::string& streamKind,
                                         bool withAudio) {
    const std::string uid = nextUid();
    const std::string video = nextId();
    const std::string audio = withAudio ? nextId() : "";
    open("Media", "ObjectUID", uid);
    reference(1, "VideoStream", video);
    if (withAudio)
        reference(1, "AudioStream", audio);
    value(1, "FilePath", path);
    value(1, "ActualMediaFilePath", path);
    value(1, "Title", pathName(path));
    value(1, "ConformedAudioRate", "48000");
    close("Media");
    writeStream(streamKind, video);
    if (withAudio)
        writeStream("AudioStream", audio);
    return uid;
}

// FrameRate holds a duration in ticks rather than a rate: that of one sample for sound, that of
// one frame otherwise. Only AudioStream gets the sound fields; CaptioningStream takes the same
// picture fields as VideoStream.
void ProjectGenerator::writeStream(const std::string& kind, const std::string& id) {
    open(kind, "ObjectID", id);
    value(1, "Duration", std::to_string(60 * kTicksPerSecond));
    if (kind == "AudioStream") {
        value(1, "FrameRate", std::to_string(kSampleTicks));
        value(1, "SampleType", "7");
        value(1, "AudioChannelLayout", "[{\"channellabel\":100},{\"channellabel\":101}]");
    } else {
        value(1, "FrameRate", std::to_string(kFrameTicks));
        value(1, "FrameRect", "0,0,1920,1080");
        value(1, "CodecType", "1634755438");
        value(1, "IsStill", "false");
    }
    close(kind);
}

// The kind's name decides the inner block: VideoSequenceSource gets a SequenceSource, while
// DataMediaSource, which lacks "Sequence", gets a MediaSource. sourceLine is the finished
// reference to the Media or the Sequence that the source reads.
void ProjectGenerator::writeSource(const std::string& kind, const std::string& id,
                                   const std::string& sourceLine) {
    const std::string block = kind.find("Sequence") == std::string::npos ? "MediaSource" : "SequenceSource";
    open(kind, "ObjectID", id);
    line(1, "<" + block + " Version=\"4\">");
    line(2, sourceLine);
    line(1, "</" + block + ">");
    value(1, "OriginalDuration", std::to_string(60 * kTicksPerSecond));
    close(kind);
}

// Writes the effects, then the chain that lists them, and returns the chain's ObjectID. Only the
// first effect of a video chain gets a sub-component; an audio chain has none.
std::string ProjectGenerator::writeComponentChain(bool audio, int effects) {
    std::vector<std::string> components;
    for (int effect = 0; effect < effects; ++effect)
        components.push_back(writeFilterComponent(audio, !audio && effect == 0));
    const std::string kind = audio ? "AudioComponentChain" : "VideoComponentChain";
    const std::string id = nextId();
    open(kind, "ObjectID", id);
    line(1, "<ComponentChain Version=\"3\">");
    indexedList(2, "Components", "Component", "ObjectRef", components);
    line(1, "</ComponentChain>");
    close(kind);
    return id;
}

// Writes one effect with its parameters and returns its ObjectID. withSubComponent adds two things
// together: a Motion component of its own and a reference to the caption style item.
std::string ProjectGenerator::writeFilterComponent(bool audio, bool withSubComponent) {
    static const char* const videoParamKinds[] = {"VideoComponentParam", "PointComponentParam",
                                                  "ArbVideoComponentParam"};
    std::vector<std::string> params;
    // Video parameters cycle through the three kinds, so the fourth is a VideoComponentParam
    // again; audio parameters have a single kind.
    for (int param = 0; param < m_shape.paramsPerEffect; ++param)
        params.push_back(
            writeComponentParam(audio ? "AudioComponentParam" : videoParamKinds[param % 3], param));
    std::string subComponent;
    if (withSubComponent) {
        subComponent = nextId();
        open("VideoClipComponent", "ObjectID", subComponent);
        line(1, "<Component Version=\"7\">");
        value(2, "DisplayName", "Motion");
        value(2, "MatchName", "AE.ADBE Motion");
        line(1, "</Component>");
        close("VideoClipComponent");
    }
    const std::string kind = audio ? "AudioFilterComponent" : "VideoFilterComponent";
    const std::string id = nextId();
    open(kind, "ObjectID", id);
    line(1, "<Component Version=\"7\">");
    indexedList(2, "Params", "Param", "ObjectRef", params);
    value(2, "DisplayName", audio ? "Channel Volume" : "Gaussian Blur");
    value(2, "MatchName", audio ? "audio.ChannelVolume" : "AE.ADBE Gaussian Blur 2");
    line(1, "</Component>");
    if (withSubComponent) {
        indexedList(1, "SubComponents", "SubComponent", "ObjectRef", {subComponent});
        uniqueReference(1, "ParentStyle", m_styleItem);
    }
    close(kind);
    return id;
}

// Parameter 0 is the animated one: its keyframes lie at 0 and at one second, with 50 and 100, and
// IsTimeVarying is true. Later parameters have the start keyframe alone. The name counts from 0,
// ParameterID from 1.
std::string ProjectGenerator::writeComponentParam(const std::string& kind, int index) {
    const std::string id = nextId();
    open(kind, "ObjectID", id);
    value(1, "Name", "Param " + std::to_string(index));
    value(1, "ParameterID", std::to_string(index + 1));
    value(1, "StartKeyframe", "-91445760000000000,50.,0,0,0,0,0,0");
    if (index == 0)
        value(1, "Keyframes", "0,50.,0,0,0,0,0,0;" + std::to_string(kTicksPerSecond) + ",100.,0,0,0,0,0,0;");
    value(1, "IsTimeVarying", index == 0 ? "true" : "false");
    close(kind);
    return id;
}

// Writes a sequence with its tracks and groups, then wraps it in clips, a master clip and a
// project item, and returns the same ids as writeMediaClip. That is what lets the next sequence
// place it like a media clip. nested, when not null, becomes the first item of the first video
// track; the audio tracks take media clips only.
ProjectGenerator::ClipIds ProjectGenerator::writeSequence(int index, const ClipIds* nested) {
    const std::string uid = nextUid();
    std::vector<std::string> videoTracks;
    std::vector<std::string> audioTracks;
    std::vector<TrackItemIds> firstVideoItems;
    std::vector<TrackItemIds> firstAudioItems;
    for (int track = 0; track < m_shape.videoTracks; ++track) {
        const auto items = writeTrackItems(index, track, false, track == 0 ? nested : nullptr);
        videoTracks.push_back(writeTrack("VideoClipTrack", items, {}));
        if (track == 0)
            firstVideoItems = items;
    }
    // Each audio track refers to an empty component chain of its own. The extra lines bring their
    // inner tabs along because writeTrack indents them all to the same depth.
    for (int track = 0; track < m_shape.audioTracks; ++track) {
        const auto items = writeTrackItems(index, track, true, nullptr);
        const std::string chain = writeComponentChain(true, 0);
        audioTracks.push_back(
            writeTrack("AudioClipTrack", items,
                       {"<AudioTrack Version=\"11\">", "\t<ComponentOwner Version=\"1\">",
                        "\t\t<Components ObjectRef=" + quoted(chain) + "/>", "\t</ComponentOwner>",
                        "\t<ChannelType>1</ChannelType>", "</AudioTrack>"}));
        if (track == 0)
            firstAudioItems = items;
    }
    // Each clip of the first video track is linked with the clip of the first audio track at its place,
    // and all of them form one group.
    std::vector<std::string> links;
    std::vector<std::string> firstTrackItems;
    // Without an audio track there is no partner, so no link is written; the group of video items
    // is written in either case.
    for (size_t item = 0; item < firstVideoItems.size(); ++item) {
        firstTrackItems.push_back(firstVideoItems[item].item);
        if (item < firstAudioItems.size())
            links.push_back(writeGroup("Link", {firstVideoItems[item].item, firstAudioItems[item].item}));
    }
    const std::string group = writeGroup("PersistentGroup", firstTrackItems);
    // The mix track holds no clips, so it is written here rather than by writeTrack; the audio
    // track group names it as its master track.
    const std::string mix = nextId();
    open("AudioMixTrack", "ObjectID", mix);
    line(1, "<AudioTrack Version=\"11\">");
    value(2, "ChannelType", "1");
    line(1, "</AudioTrack>");
    close("AudioMixTrack");
    const std::string caption =
        writeTrack("CaptionDataClipTrack", {}, {"<ParentStyle ObjectURef=" + quoted(m_styleItem) + "/>"});
    const std::string preview = writePreview();
    // The place in this list becomes the Index in the sequence: 0 for video, 1 for audio, 2 for
    // data. The groups can be written now that the ids of their tracks are known.
    const std::vector<std::string> groups = {
        writeTrackGroup("VideoTrackGroup", videoTracks, std::to_string(kFrameTicks),
                        {"<FrameRect>0,0,1920,1080</FrameRect>", "<PixelAspectRatio>1,1</PixelAspectRatio>",
                         "<FieldType>0</FieldType>", "<PreviewItems Version=\"1\">",
                         "\t<PreviewItem Index=\"0\" ObjectRef=" + quoted(preview) + "/>", "</PreviewItems>",
                         "<WorkingColorSpace>{\"colorProfileName\":\"Rec. 709\"}</WorkingColorSpace>"}),
        writeTrackGroup("AudioTrackGroup", audioTracks, std::to_string(kSampleTicks),
                        {"<MasterTrack ObjectRef=" + quoted(mix) + "/>"}),
        writeTrackGroup("DataTrackGroup", {caption}, std::to_string(kFrameTicks), {})};

    const std::string name = "Sequence " + std::to_string(index);
    open("Sequence", "ObjectUID", uid);
    line(1, "<PersistentGroupContainer Version=\"1\">");
    line(2, "<LinkContainer Version=\"1\">");
    indexedList(3, "Links", "Link", "ObjectRef", links);
    line(2, "</LinkContainer>");
    indexedList(2, "Groups", "Group", "ObjectRef", {group});
    line(1, "</PersistentGroupContainer>");
    line(1, "<TrackGroups Version=\"1\">");
    for (size_t i = 0; i < groups.size(); ++i) {
        line(2, "<TrackGroup Version=\"1\" Index=" + quoted(std::to_string(i)) + ">");
        value(3, "First", nextUid());
        reference(3, "Second", groups[i]);
        line(2, "</TrackGroup>");
    }
    line(1, "</TrackGroups>");
    value(1, "ID", std::to_string(m_nextNodeId++));
    value(1, "Name", name);
    close("Sequence");

    // From here on the sequence is treated as a clip. Both of its sources refer to the same
    // Sequence object, and unlike a media clip it has no markers and no component chains.
    const ClipIds ids{nextUid(), nextUid(), nextId(), nextId()};
    const std::string videoSource = nextId();
    const std::string audioSource = nextId();
    const std::string sequenceLine = "<Sequence ObjectURef=" + quoted(uid) + "/>";
    writeSource("VideoSequenceSource", videoSource, sequenceLine);
    writeSource("AudioSequenceSource", audioSource, sequenceLine);
    writeClip("VideoClip", ids.videoClip, videoSource, false);
    writeClip("AudioClip", ids.audioClip, audioSource, false);
    writeMasterClip(ids, name, {});
    writeProjectItem("ClipProjectItem", ids.projectItem, name, {},
                     {"<MasterClip ObjectURef=" + quoted(ids.masterClip) + "/>"});
    return ids;
}

// Tracks are named by ObjectUID, hence ObjectURef in the list, while the group itself has an
// ObjectID, which is returned. frameRate is the number of ticks in one frame or sample, and
// extraLines hold what only one kind of group has.
std::string ProjectGenerator::writeTrackGroup(const std::string& kind, const std::vector<std::string>& tracks,
                                              const std::string& frameRate,
                                              const std::vector<std::string>& extraLines) {
    const std::string id = nextId();
    open(kind, "ObjectID", id);
    line(1, "<TrackGroup Version=\"1\">");
    indexedList(2, "Tracks", "Track", "ObjectURef", tracks);
    value(2, "FrameRate", frameRate);
    line(1, "</TrackGroup>");
    for (const std::string& extra : extraLines)
        line(1, extra);
    close(kind);
    return id;
}

// Returns the track's ObjectUID. A transition belongs to two items, as the tail of one and the
// head of the next; collecting only the heads lists it once, so three items give two transitions.
std::string ProjectGenerator::writeTrack(const std::string& kind, const std::vector<TrackItemIds>& items,
                                         const std::vector<std::string>& extraLines) {
    std::vector<std::string> clipItems;
    std::vector<std::string> transitions;
    for (const TrackItemIds& item : items) {
        clipItems.push_back(item.item);
        if (!item.headTransition.empty())
            transitions.push_back(item.headTransition);
    }
    const std::string uid = nextUid();
    open(kind, "ObjectUID", uid);
    line(1, "<ClipTrack Version=\"2\">");
    line(2, "<Track Version=\"3\">");
    // open has already counted this track, so the numbers start at 1. They run on through the
    // project: with three video tracks to a sequence, the first one of the second sequence has ID
    // 4.
    value(3, "ID", std::to_string(m_counts[kind]));
    value(3, "IsMuted", "false");
    line(2, "</Track>");
    line(2, "<ClipItems Version=\"3\">");
    indexedList(3, "TrackItems", "TrackItem", "ObjectRef", clipItems);
    line(2, "</ClipItems>");
    line(2, "<TransitionItems Version=\"3\">");
    indexedList(3, "TrackItems", "TrackItem", "ObjectRef", transitions);
    line(2, "</TransitionItems>");
    line(1, "</ClipTrack>");
    for (const std::string& extra : extraLines)
        line(1, extra);
    close(kind);
    return uid;
}

// Writes the items of one track with the transitions between them, and returns their ids for
// writeTrack to list and writeSequence to link. The ids are drawn before the first item is written
// because an item names the transition that leads to the next one.
std::vector<ProjectGenerator::TrackItemIds>
ProjectGenerator::writeTrackItems(int sequence, int track, bool audio, const ClipIds* nested) {
    std::vector<TrackItemIds> items(static_cast<size_t>(m_shape.itemsPerTrack));
    for (TrackItemIds& item : items)
        item.item = nextId();
    // Starting at 1 leaves the first item without a head transition and the last without a tail; a
    // single item has neither. Neighbours share one transition id.
    for (size_t i = 1; i < items.size(); ++i) {
        items[i].headTransition = nextId();
        items[i - 1].tailTransition = items[i].headTransition;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Spreads the items over the media clips, shifted by track and sequence: item 3 of track 2
        // in sequence 1 gives 3 + 14 + 13 = 30, which among 12 clips picks clip 6. The pool's size
        // is the divisor, so it must hold a clip even where the nested sequence is used.
        const size_t pick =
            (i + static_cast<size_t>(track) * 7 + static_cast<size_t>(sequence) * 13) % m_mediaClips.size();
        const ClipIds& clip = i == 0 && nested != nullptr ? *nested : m_mediaClips[pick];
        writeTrackItem(audio, items[i], static_cast<int64_t>(i) * kItemTicks, clip);
        // The transition lasts a second and is centred on the cut: item 1 starts at 4 s, so its
        // transition runs from 3.5 s to 4.5 s.
        if (!items[i].headTransition.empty())
            writeTransition(audio, items[i].headTransition,
                            static_cast<int64_t>(i) * kItemTicks - kTicksPerSecond / 2);
    }
    return items;
}

// The item gets an effect chain and a SubClip of its own, even when another item uses the same
// clip. audio selects which of the clip's two ids the SubClip names, so a clip placed on an audio
// track must have an audioClip.
void ProjectGenerator::writeTrackItem(bool audio, const TrackItemIds& ids, int64_t start,
                                      const ClipIds& clip) {
    const std::string chain = writeComponentChain(audio, m_shape.effectsPerItem);
    const std::string subClip = writeSubClip(audio ? clip.audioClip : clip.videoClip, clip.masterClip);
    const std::string kind = audio ? "AudioClipTrackItem" : "VideoClipTrackItem";
    open(kind, "ObjectID", ids.item);
    line(1, "<ClipTrackItem Version=\"8\">");
    line(2, "<ComponentOwner Version=\"1\">");
    reference(3, "Components", chain);
    line(2, "</ComponentOwner>");
    line(2, "<TrackItem Version=\"3\">");
    line(3, "<Node Version=\"1\">");
    value(4, "ID", std::to_string(m_nextNodeId++));
    line(3, "</Node>");
    value(3, "Start", std::to_string(start));
    value(3, "End", std::to_string(start + kItemTicks));
    line(2, "</TrackItem>");
    if (!ids.headTransition.empty())
        reference(2, "HeadTransition", ids.headTransition);
    if (!ids.tailTransition.empty())
        reference(2, "TailTransition", ids.tailTransition);
    reference(2, "SubClip", subClip);
    line(1, "</ClipTrackItem>");
    close(kind);
}

// start is where the transition begins, half a second before the cut. It lies between two items,
// so there is a clip on either side and both flags are true.
void ProjectGenerator::writeTransition(bool audio, const std::string& id, int64_t start) {
    const std::string kind = audio ? "AudioTransitionTrackItem" : "VideoTransitionTrackItem";
    open(kind, "ObjectID", id);
    line(1, "<TransitionTrackItem Version=\"1\">");
    line(2, "<TrackItem Version=\"3\">");
    value(3, "Start", std::to_string(start));
    value(3, "End", std::to_string(start + kTicksPerSecond));
    line(2, "</TrackItem>");
    value(2, "ID", std::to_string(m_nextNodeId++));
    value(2, "HasIncomingClip", "true");
    value(2, "HasOutgoingClip", "true");
    line(1, "</TransitionTrackItem>");
    value(1, "DisplayName", audio ? "Constant Power" : "Cross Dissolve");
    value(1, "MatchName", audio ? "audio.ConstantPower" : "AE.ADBE Cross Dissolve New");
    close(kind);
}

// Joins a track item to its source: the clip is named by ObjectRef, its master clip by ObjectURef.
// The id within the name keeps the names of sub-clips apart.
std::string ProjectGenerator::writeSubClip(const std::string& clip, const std::string& masterClip) {
    const std::string id = nextId();
    open("SubClip", "ObjectID", id);
    reference(1, "Clip", clip);
    uniqueReference(1, "MasterClip", masterClip);
    value(1, "Name", "Sub " + id);
    close("SubClip");
    return id;
}

// Serves both for a Link, which pairs a video item with an audio item, and for a PersistentGroup,
// which takes the items of a whole track. The items are given by ObjectID.
std::string ProjectGenerator::writeGroup(const std::string& kind, const std::vector<std::string>& items) {
    const std::string id = nextId();
    open(kind, "ObjectID", id);
    line(1, "<TrackItemGroup Version=\"1\">");
    indexedList(2, "TrackItems", "TrackItem", "ObjectRef", items);
    line(1, "</TrackItemGroup>");
    close(kind);
    return id;
}

// Each call writes a Media object of its own, though the path is the same each time. The preview
// covers the first 10 of the 60 seconds that its stream declares.
std::string ProjectGenerator::writePreview() {
    const std::string media = writeMedia("/Volumes/Media/Previews/render.mpeg", "VideoStream", false);
    const std::string id = nextId();
    open("PreviewMediaSerializer", "ObjectID", id);
    uniqueReference(1, "Media", media);
    value(1, "Start", "0");
    value(1, "End", std::to_string(10 * kTicksPerSecond));
    close("PreviewMediaSerializer");
    return id;
}

} // namespace dmtest
