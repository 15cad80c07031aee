#pragma once

#include "PrProjXML/Index/IndexNodeAllocator.h"
#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <map>
#include <memory>
#include <unordered_map>

class ClipXMLInfos;
class FilterComponentXMLInfos;
class ProjectInfos;
struct TrackItemInfos;

using TagXMLInfosMap =
    std::unordered_map<qvUtf8String, std::shared_ptr<TagXMLInfos>, std::hash<qvUtf8String>,
                       std::equal_to<qvUtf8String>,
                       IndexNodeAllocator<std::pair<const qvUtf8String, std::shared_ptr<TagXMLInfos>>>>;

// The index of one parsed project: one map per element class, from object id to record. Records own
// nothing of each other (links are weak), so the maps hold the only owning pointers.
class ProjectInfosXML {
    // Declared first: every map below takes its nodes from it.
    std::shared_ptr<IndexNodeArena> m_nodes = std::make_shared<IndexNodeArena>();
    TagXMLInfosMap newMap() const { return TagXMLInfosMap(TagXMLInfosMap::allocator_type(m_nodes)); }

public:
    TagXMLInfosMap binProjectItemsInfos = newMap();
    TagXMLInfosMap fileProjectItemsInfos = newMap();
    TagXMLInfosMap clipProjectItemsInfos = newMap();
    TagXMLInfosMap masterClipsInfos = newMap();
    TagXMLInfosMap markersInfos = newMap();
    TagXMLInfosMap markerInfos = newMap();
    TagXMLInfosMap componentChainInfos = newMap();
    TagXMLInfosMap filterComponentInfos = newMap();
    TagXMLInfosMap componentParamInfos = newMap();
    TagXMLInfosMap clipsInfos = newMap();
    TagXMLInfosMap sequenceSourcesInfos = newMap();
    TagXMLInfosMap sequencesInfos = newMap();
    TagXMLInfosMap trackGroupsInfos = newMap();
    TagXMLInfosMap trackInfos = newMap();
    TagXMLInfosMap transitionTrackItemInfos = newMap();
    TagXMLInfosMap clipTrackItemInfos = newMap();
    TagXMLInfosMap persistentGroupInfos = newMap();
    TagXMLInfosMap subClipInfos = newMap();
    TagXMLInfosMap mediaSourcesInfos = newMap();
    TagXMLInfosMap mediasInfos = newMap();
    TagXMLInfosMap videoStreamInfos = newMap();
    TagXMLInfosMap audioStreamInfos = newMap();
    TagXMLInfosMap previewsMediaSerializerInfos = newMap();

    // ObjectUID of a merged-clip sequence to the ObjectUID of the clip project item showing it.
    std::unordered_map<qvUtf8String, qvUtf8String> mergedClipSequenceToProjectItem;
    // ObjectUID of a component master clip of a merged clip to the ObjectUID of its project item.
    std::unordered_map<qvUtf8String, qvUtf8String> mergedClipMasterClipToProjectItem;

    // Whether the readers also keep the <ID> of bins, items and track items; set by the creator.
    bool fillPrProIDs = false;

    // The record of `id` in `map`, made with T's defaults on the first mention. Each map is only ever
    // used with its own class, so the record is converted without a check.
    template <typename T>
    std::shared_ptr<T> getOrCreateInMap(TagXMLInfosMap& map, const qvUtf8String& id) {
        if (id.Size() == 0)
            return nullptr;
        std::shared_ptr<TagXMLInfos>& entry = map[id];
        if (!entry) {
            entry = std::make_shared<T>();
            entry->id = id;
        }
        return std::static_pointer_cast<T>(entry);
    }

    // True when the target is alive and its own element has been read.
    bool isRefValid(std::weak_ptr<TagXMLInfos> ref, bool logIt) const;
    // True when `id` is a key of `map`; `mapName` only names the map in the log line.
    bool isIdInMap(const TagXMLInfosMap& map, const qvUtf8String& id, const qvUtf8String& mapName,
                   bool logIt) const;

    // TRACE dump of the maps the analysis cares about.
    void log() const;
    void logXMLTagInfos(const qvUtf8String& mapName, const TagXMLInfosMap& map) const;

    // "AUDIO_MONO", "AUDIO_STEREO", "AUDIO_5.1", "AUDIO_ADAPTATIVE" for 0 to 3, else "AUDIO_UNKNOWN".
    static qvUtf8String getAudioTrackTypeFromIntType(int channelType);

    // Effect values of one filter component of a track item, read from its parameters.
    void fillMotionEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                               std::shared_ptr<TrackItemInfos> item);
    void fillOpacityEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                                std::shared_ptr<TrackItemInfos> item);
    void fillVolumeEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                               std::shared_ptr<TrackItemInfos> item);
    // For a remix clip: marks its sequence as a remix sequence and finds the item's project item or,
    // failing that, its medium. Throws std::runtime_error on contradictions.
    void processRemixClipIfNeeded(std::shared_ptr<ClipXMLInfos> clip,
                                  const std::map<qvUtf8String, qvUtf8String>& masterClipToProjectItem,
                                  bool originalAudio, std::shared_ptr<TrackItemInfos> item,
                                  ProjectInfos& infos);

    // Builds the analysed project from the index: media, bins, project items, every sequence (merged
    // clips first) and the track-item links. Structural contradictions throw std::runtime_error.
    QvResult fillProjectInfos(ProjectInfos& infos);
    // Keeps, of each link group, the partners that are the same piece of the same clip.
    void addFilteredLinksToTrackItems(ProjectInfos& projectInfos);
    // Fills the two merged-clip maps from the parsed project, keeping what they already hold.
    void generateMergedClipsSpecialInfos();
};
