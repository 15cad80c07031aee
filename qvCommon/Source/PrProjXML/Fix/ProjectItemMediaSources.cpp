#include "PrProjXML/Fix/ProjectItemMediaSources.h"

#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "Utils/qvLogging.h"

#include <stdexcept>

namespace {

constexpr const char* kLogFunction = "getMediaSourceFromProjectItem";

class MediaSourceCollector {
public:
    MediaSourceCollector(const ProjectInfosXML& index,
                         std::vector<std::shared_ptr<MediaSourceXMLInfos>>& media,
                         std::vector<std::shared_ptr<SequenceSourceXMLInfos>>& sequences)
        : m_index(index), m_media(media), m_sequences(sequences) {}

    void collectFromItem(const ClipProjectItemXMLInfos& item) {
        if (!valid(item.masterClip))
            return;
        for (const auto& clipRef : item.masterClip.lock()->clips)
            if (valid(clipRef))
                collectFromClip(*clipRef.lock());
    }

private:
    bool valid(const std::weak_ptr<TagXMLInfos>& ref) const { return m_index.isRefValid(ref, true); }
    bool read(const std::weak_ptr<TagXMLInfos>& ref) const { return m_index.isRefValid(ref, false); }

    void collectFromClip(const ClipXMLInfos& clip) {
        if (read(clip.mediaSource)) {
            m_media.push_back(clip.mediaSource.lock());
            return;
        }
        if (!valid(clip.sequenceSource))
            return;
        const auto source = clip.sequenceSource.lock();
        m_sequences.push_back(source);
        if (valid(source->sequence))
            collectFromMergedSequence(*source->sequence.lock());
    }

    void collectFromMergedSequence(const SequenceXMLInfos& sequence) {
        for (const auto& groupRef : sequence.trackGroups) {
            if (!read(groupRef))
                continue;
            for (const auto& [trackIndex, trackRef] : groupRef.lock()->tracks) {
                if (!valid(trackRef))
                    continue;
                for (const auto& [itemIndex, itemRef] : trackRef.lock()->clipItems)
                    if (valid(itemRef))
                        collectFromTrackItem(*itemRef.lock());
            }
        }
    }

    void collectFromTrackItem(const ClipTrackItemXMLInfos& item) {
        if (!valid(item.subClip) || !valid(item.subClip.lock()->masterClip))
            return;
        for (const auto& clipRef : item.subClip.lock()->masterClip.lock()->clips)
            if (valid(clipRef))
                collectFromComponentClip(*clipRef.lock());
    }

    void collectFromComponentClip(const ClipXMLInfos& clip) {
        if (valid(clip.mediaSource)) {
            m_media.push_back(clip.mediaSource.lock());
            return;
        }
        if (!valid(clip.sequenceSource))
            return;
        if (g_logger.isLoggingActivated(QV_LOG_ERR))
            g_logger.log("We do not support Sequence kind inside Merged Clips !", QV_LOG_ERR, __FILE__,
                         kLogFunction);
        throw std::runtime_error("ERROR - Sequence kind inside Merged Clip");
    }

    const ProjectInfosXML& m_index;
    std::vector<std::shared_ptr<MediaSourceXMLInfos>>& m_media;
    std::vector<std::shared_ptr<SequenceSourceXMLInfos>>& m_sequences;
};

} // namespace

void getMediaSourceFromProjectItem(std::shared_ptr<ProjectInfosXML> index,
                                   std::shared_ptr<ClipProjectItemXMLInfos> item,
                                   std::vector<std::shared_ptr<MediaSourceXMLInfos>>& mediaSources,
                                   std::vector<std::shared_ptr<SequenceSourceXMLInfos>>& sequenceSources) {
    MediaSourceCollector(*index, mediaSources, sequenceSources).collectFromItem(*item);
}
