#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dmtest {

// Writes the plain XML of a Premiere Pro project of realistic shape: bins of clip items over media with
// video and audio streams, markers on the clips, nested sequences with video, audio and caption tracks,
// clip and transition track items with effect chains, link groups and a render preview, plus one item of
// each rarer project-panel kind. Every reference names an element of the text, and every element kind
// that the tag families read occurs. Ids come from counters, so one shape always gives one text.
class ProjectGenerator {
public:
    struct Shape {
        int bins = 5;
        int clipsPerBin = 60;
        // Sequence k > 0 shows sequence k - 1 on its first video track.
        int sequences = 4;
        int videoTracks = 3;
        int audioTracks = 4;
        int itemsPerTrack = 12;
        int markersPerClip = 2;
        int effectsPerItem = 2;
        int paramsPerEffect = 3;
    };

    explicit ProjectGenerator(Shape shape);

    const std::string& xml() const { return m_xml; }
    // How many elements of each kind (element name) the text holds.
    const std::map<std::string, size_t>& elementCounts() const { return m_counts; }

private:
    // A master clip with its clips and the project item that shows it.
    struct ClipIds {
        std::string projectItem;
        std::string masterClip;
        std::string videoClip;
        std::string audioClip;
    };
    struct TrackItemIds {
        std::string item;
        std::string headTransition;
        std::string tailTransition;
    };

    std::string nextId();
    std::string nextUid();

    void open(const std::string& kind, const char* idAttribute, const std::string& id);
    void line(int depth, const std::string& text);
    void close(const std::string& kind);
    void value(int depth, const std::string& element, const std::string& text);
    void reference(int depth, const std::string& element, const std::string& id);
    void uniqueReference(int depth, const std::string& element, const std::string& uid);
    void indexedList(int depth, const std::string& list, const std::string& entry, const char* refAttribute,
                     const std::vector<std::string>& ids);

    void writeProjectPanel();
    void writeProjectItem(const std::string& kind, const std::string& uid, const std::string& name,
                          const std::vector<std::string>& children,
                          const std::vector<std::string>& extraLines);
    std::string writeBin(int bin);
    ClipIds writeMediaClip(const std::string& name, const std::string& path);
    ClipIds writeCaptionClip();
    void writeMasterClip(const ClipIds& ids, const std::string& name,
                         const std::vector<std::string>& extraLines);
    void writeClip(const std::string& kind, const std::string& id, const std::string& source,
                   bool withMarkers);
    void writeMarkers(const std::string& id);
    std::string writeMedia(const std::string& path, const std::string& streamKind, bool withAudio);
    void writeStream(const std::string& kind, const std::string& id);
    void writeSource(const std::string& kind, const std::string& id, const std::string& sourceLine);
    std::string writeComponentChain(bool audio, int effects);
    std::string writeFilterComponent(bool audio, bool withSubComponent);
    std::string writeComponentParam(const std::string& kind, int index);
    ClipIds writeSequence(int index, const ClipIds* nested);
    std::string writeTrackGroup(const std::string& kind, const std::vector<std::string>& tracks,
                                const std::string& frameRate, const std::vector<std::string>& extraLines);
    std::string writeTrack(const std::string& kind, const std::vector<TrackItemIds>& items,
                           const std::vector<std::string>& extraLines);
    std::vector<TrackItemIds> writeTrackItems(int sequence, int track, bool audio, const ClipIds* nested);
    void writeTrackItem(bool audio, const TrackItemIds& ids, int64_t start, const ClipIds& clip);
    void writeTransition(bool audio, const std::string& id, int64_t start);
    std::string writeSubClip(const std::string& clip, const std::string& masterClip);
    std::string writeGroup(const std::string& kind, const std::vector<std::string>& items);
    std::string writePreview();

    Shape m_shape;
    std::string m_xml;
    std::map<std::string, size_t> m_counts;
    long long m_nextId = 2;
    long long m_nextUid = 1;
    long long m_nextNodeId = 1000000;
    std::vector<ClipIds> m_mediaClips;
    std::string m_styleItem;
};

} // namespace dmtest
