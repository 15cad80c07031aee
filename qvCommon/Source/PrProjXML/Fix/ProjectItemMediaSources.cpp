/*
 * Follows a clip project item to its master clip and sorts what that master clip's clips show into
 * the caller's two vectors. A clip showing media ends the walk there, while one showing a sequence
 * sends it on through that sequence's track items to the media of their component master clips. A
 * reference that does not resolve ends only its own branch, so the remaining clips are still
 * collected.
 */
#include "PrProjXML/Fix/ProjectItemMediaSources.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "Utils/QvLogSite.h"

#include <stdexcept>

namespace {

using prprojXMLAnalysis::validRef;

constexpr QvLogSite kLog(__FILE__, "getMediaSourceFromProjectItem");

class MediaSourceCollector {
public:
    MediaSourceCollector(const ProjectInfosXML& index,
                         std::vector<std::shared_ptr<MediaSourceXMLInfos>>& media,
                         std::vector<std::shared_ptr<SequenceSourceXMLInfos>>& sequences)
        : m_index(index), m_media(media), m_sequences(sequences) {}

    void collectFromItem(const ClipProjectItemXMLInfos& item) {
        const auto masterClip = validRef(m_index, item.masterClip, true);
        if (!masterClip)
            return;
        for (const auto& clipRef : masterClip->clips)
            if (const auto clip = validRef(m_index, clipRef, true))
                collectFromClip(*clip);
    }

private:
    void collectFromClip(const ClipXMLInfos& clip) {
        // Not logged, since a clip without media may show a sequence instead; the next lookup logs
        // when that is missing too.
        if (const auto media = validRef(m_index, clip.mediaSource, false)) {
            m_media.push_back(media);
            return;
        }
        const auto source = validRef(m_index, clip.sequenceSource, true);
        if (!source)
            return;
        // Appended before the sequence itself is resolved, so the source is reported even when its
        // sequence reference leads nowhere.
        m_sequences.push_back(source);
        if (const auto sequence = validRef(m_index, source->sequence, true))
            collectFromMergedSequence(*sequence);
    }

    void collectFromMergedSequence(const SequenceXMLInfos& sequence) {
        prprojXMLAnalysis::forEachClipItem(
            m_index, sequence, false,
            [this](const ClipTrackItemXMLInfos& item) { collectFromTrackItem(item); });
    }

    void collectFromTrackItem(const ClipTrackItemXMLInfos& item) {
        const auto component = prprojXMLAnalysis::masterClipOf(m_index, item);
        if (!component)
            return;
        for (const auto& clipRef : component->clips)
            if (const auto clip = validRef(m_index, clipRef, true))
                collectFromComponentClip(*clip);
    }

    void collectFromComponentClip(const ClipXMLInfos& clip) {
        if (const auto media = validRef(m_index, clip.mediaSource, true)) {
            // No duplicate check: a component used by two track items adds its media twice.
            m_media.push_back(media);
            return;
        }
        // A clip with neither media nor sequence source is skipped; only a valid sequence source
        // reaches the throw, and whatever was appended before it stays in the caller's vectors.
        if (!m_index.isRefValid(clip.sequenceSource, true))
            return;
        kLog.log(QV_LOG_ERR, "We do not support Sequence kind inside Merged Clips !");
        throw std::runtime_error("ERROR - Sequence kind inside Merged Clip");
    }

    // References to the caller's objects, so a collector must not outlive the call that makes it.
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
