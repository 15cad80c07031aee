/*
 * Finds out which project item stands for each merged clip and for the master clips hidden inside
 * it. A first pass follows clip project items down to merged-clip sequences, and a second walks
 * the clips within those sequences. Both results go into maps of the index itself, and the second
 * pass reads the map of the first, so their order is fixed.
 */
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"

#include <memory>

using prprojXMLAnalysis::analysisLog;
using prprojXMLAnalysis::validRef;

namespace {

constexpr QvLogSite kLog = analysisLog("generateMergedClipsSpecialInfos");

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
    // Goes from item to master clip, clips, source and sequence, and gives up on a clip when a
    // link is missing. If two items show the same merged sequence, the one visited last is kept.
    void mapSequencesOfItem(const ClipProjectItemXMLInfos& item) {
        const auto masterClip = validRef(m_index, item.masterClip, false);
        if (!masterClip)
            return;
        for (const auto& clipRef : masterClip->clips) {
            const auto clip = validRef(m_index, clipRef, false);
            const auto source = clip ? validRef(m_index, clip->sequenceSource, false) : nullptr;
            const auto sequence = source ? validRef(m_index, source->sequence, true) : nullptr;
            if (sequence && sequence->beSequenceIsMergedClip)
                m_index.mergedClipSequenceToProjectItem[sequence->id] = item.id;
        }
    }

    void mapMasterClipsOfSequence(const SequenceXMLInfos& sequence) {
        prprojXMLAnalysis::forEachClipItem(m_index, sequence, false, [&](const ClipTrackItemXMLInfos& item) {
            mapMasterClipOfItem(sequence, item);
        });
    }

    void mapMasterClipOfItem(const SequenceXMLInfos& sequence, const ClipTrackItemXMLInfos& item) {
        const auto masterClip = prprojXMLAnalysis::masterClipOf(m_index, item);
        if (!masterClip)
            return;
        // A master clip used inside a merged clip must carry the component flag; without it, the
        // clip is reported and left out of the map.
        if (!masterClip->IsComponentMasterClip) {
            kLog.log(QV_LOG_ERR,
                     "Merged Clip Master Clip should be tagged as IsPartOfAMergedClip ! "
                     "Master Clip is : ",
                     masterClip->id);
            return;
        }
        // The first sequence to claim a master clip keeps it when others use it too.
        if (m_index.mergedClipMasterClipToProjectItem.count(masterClip->id) != 0)
            return;
        // Needs the entry made by the first pass; a merged sequence that no item shows has none,
        // and its master clips stay unmapped.
        const auto shownBy = m_index.mergedClipSequenceToProjectItem.find(sequence.id);
        if (shownBy == m_index.mergedClipSequenceToProjectItem.end()) {
            kLog.log(QV_LOG_ERR,
                     "Merged Clip Sequence ID Should be inside the special map to Project ID ! "
                     "Sequence ID : ",
                     sequence.id);
            return;
        }
        // If item P shows sequence S and S uses master clip M, the first pass stored S to P and
        // this line adds M to P.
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
