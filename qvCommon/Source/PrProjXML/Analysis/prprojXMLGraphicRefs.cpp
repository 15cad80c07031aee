/*
 * Walks depth first through the video items of a sequence and the sequences they show, adding one
 * graphic track item to each project item it meets. Two sets steer the walk: one holds the
 * sequences on the current path, the other all those already entered.
 */
#include "PrProjXML/Analysis/prprojXMLGraphicRefs.h"

#include "PrProjXML/Analysis/ProjectItemInfos.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kMaxDepth = 1000;

// One walk for one graphic item. A sequence reached twice by different paths gives nothing new the
// second time, so it is walked once; one reached again on its own path is a cycle.
class GraphicRefWalk {
public:
    explicit GraphicRefWalk(std::shared_ptr<TrackItemInfos> graphicTrackItem)
        : m_graphicTrackItem(std::move(graphicTrackItem)) {}

    void visit(int depth, const std::shared_ptr<SequenceInfos>& sequence) {
        // This test must come before the m_done test: a sequence on the path is also in m_done, so
        // the other order would return quietly on a cycle. With A showing B and B showing A, the
        // second visit of A throws.
        if (depth > kMaxDepth || m_path.count(sequence.get()) != 0)
            throw std::runtime_error("ERROR Graphic RECURSIVITY");
        if (!m_done.insert(sequence.get()).second)
            return;
        m_path.insert(sequence.get());
        for (const auto& [trackIndex, track] : sequence->video)
            for (const auto& [itemIndex, itemRef] : track.trackItems)
                if (const std::shared_ptr<TrackItemInfos> item = itemRef.lock())
                    visitItem(depth, *item);
        // Leaving the path lets a sibling branch reach this sequence again without counting as a
        // cycle.
        m_path.erase(sequence.get());
    }

private:
    void visitItem(int depth, TrackItemInfos& item) {
        if (depth == 0)
            item.isAEgraphicRefComponent = true;
        const std::shared_ptr<ProjectItemInfos> projectItem = item.projectItem_ref.lock();
        if (!projectItem)
            return;
        projectItem->addGraphicTrackItemRef(m_graphicTrackItem);
        const std::shared_ptr<SequenceInfos> shown = projectItem->sequence.lock();
        // A merged clip's project item gets the reference above, but its sequence is not entered.
        if (shown && !projectItem->isMergedClip)
            visit(depth + 1, shown);
    }

    std::shared_ptr<TrackItemInfos> m_graphicTrackItem;
    std::set<const SequenceInfos*> m_path;
    std::set<const SequenceInfos*> m_done;
};

} // namespace

void AddGraphicTrackItemRef_To_AllSeqProjectItem(int depth, std::shared_ptr<SequenceInfos> sequence,
                                                 std::shared_ptr<TrackItemInfos> graphicTrackItem) {
    if (!sequence)
        return;
    // Each call starts with empty sets; sharing them would skip sequences already walked for
    // another graphic item.
    GraphicRefWalk(std::move(graphicTrackItem)).visit(depth, sequence);
}
