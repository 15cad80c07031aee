/*
 * Fills two lookup maps of the project index that lead from merged clips back to the project item
 * showing them: one keyed by merged-clip sequence id, one by component master clip id. The first
 * pass goes from project items through master clip, clip and sequence source to the sequence. The
 * second goes from each merged-clip sequence down through track groups, tracks and clip items to
 * the master clips. It reads the map that the first pass fills, so the order of the two calls
 * matters. The links are weak references, checked with isRefValid before they are locked.
 */
#include "PrProjXML/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "Utils/qvLogging.h"

#include <memory>

namespace {

constexpr const char* kLogSource = "prprojXML_ProjectInfosXML";
constexpr const char* kLogFunction = "generateMergedClipsSpecialInfos";

void logError(const qvUtf8String& message) {
    if (g_logger.isLoggingActivated(QV_LOG_ERR))
        g_logger.log(message, QV_LOG_ERR, kLogSource, kLogFunction);
}

// Walks the project once: items that show merged-clip sequences, then the component master clips
// used inside those sequences.
class MergedClipIndexer {
public:
    explicit MergedClipIndexer(ProjectInfosXML& index) : m_index(index) {}

    void mapSequencesToItems() {
        for (const auto& [uid, record] : m_index.clipProjectItemsInfos)
            mapSequencesOfItem(*std::static_pointer_cast<ClipProjectItemXMLInfos>(record));
    }

    void mapComponentMasterClips() {
        for (const auto& [uid, record] : m_index.sequencesInfos) {
            const auto sequence = std::static_pointer_cast<SequenceXMLInfos>(record);
            if (sequence->beSequenceIsMergedClip)
                mapMasterClipsOfSequence(*sequence);
        }
    }

private:
    // For links whose absence is ordinary here, such as a clip with no sequence source: the walk
    // just moves on.
    bool quiet(const std::weak_ptr<TagXMLInfos>& ref) const { return m_index.isRefValid(ref, false); }
    bool logged(const std::weak_ptr<TagXMLInfos>& ref) const { return m_index.isRefValid(ref, true); }

    void mapSequencesOfItem(const ClipProjectItemXMLInfos& item) {
        if (!quiet(item.masterClip))
            return;
        for (const auto& clipRef : item.masterClip.lock()->clips) {
            if (!quiet(clipRef))
                continue;
            const auto source = clipRef.lock()->sequenceSource;
            if (!quiet(source) || !logged(source.lock()->sequence))
                continue;
            const auto sequence = source.lock()->sequence.lock();
            // Plain assignment: when two items show the same merged-clip sequence, the one visited
            // later replaces the earlier.
            if (sequence->beSequenceIsMergedClip)
                m_index.mergedClipSequenceToProjectItem[sequence->id] = item.id;
        }
    }

    void mapMasterClipsOfSequence(const SequenceXMLInfos& sequence) {
        for (const auto& groupRef : sequence.trackGroups) {
            if (!quiet(groupRef))
                continue;
            for (const auto& [trackIndex, trackRef] : groupRef.lock()->tracks) {
                if (!logged(trackRef))
                    continue;
                for (const auto& [itemIndex, itemRef] : trackRef.lock()->clipItems)
                    if (logged(itemRef))
                        mapMasterClipOfItem(sequence, *itemRef.lock());
            }
        }
    }

    void mapMasterClipOfItem(const SequenceXMLInfos& sequence, const ClipTrackItemXMLInfos& item) {
        if (!logged(item.subClip) || !logged(item.subClip.lock()->masterClip))
            return;
        const auto masterClip = item.subClip.lock()->masterClip.lock();
        // A master clip that lacks the component flag is reported and kept out of the map; the
        // walk then goes on with the next item.
        if (!masterClip->IsComponentMasterClip) {
            logError(
                qvUtf8String(
                    "Merged Clip Master Clip should be tagged as IsPartOfAMergedClip ! Master Clip is : ") +
                masterClip->id);
            return;
        }
        // The first sequence to reach a master clip keeps it. A clip used on several tracks, or
        // again in a second merged clip, is not remapped, which is the opposite of the sequence
        // map's last-one-wins rule.
        if (m_index.mergedClipMasterClipToProjectItem.count(masterClip->id) != 0)
            return;
        const auto shownBy = m_index.mergedClipSequenceToProjectItem.find(sequence.id);
        // Happens when no project item led to this sequence in the first pass. Using find instead
        // of operator[] keeps the failed lookup from adding an empty entry.
        if (shownBy == m_index.mergedClipSequenceToProjectItem.end()) {
            logError(qvUtf8String("Merged Clip Sequence ID Should be inside the special map to Project ID ! "
                                  "Sequence ID : ") +
                     sequence.id);
            return;
        }
        m_index.mergedClipMasterClipToProjectItem[masterClip->id] = shownBy->second;
    }

    ProjectInfosXML& m_index;
};

} // namespace

void ProjectInfosXML::generateMergedClipsSpecialInfos() {
    MergedClipIndexer indexer(*this);
    indexer.mapSequencesToItems();
    indexer.mapComponentMasterClips();
}
