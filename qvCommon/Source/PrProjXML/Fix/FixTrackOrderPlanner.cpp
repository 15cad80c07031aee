/*
 * Decides which track groups of a sequence get a new track order. For each sequence with an
 * action, it picks the video or audio order for each group, checks it against the group's track
 * indices and, if it fits, enters the action in `fix.idToAction`. It neither edits the project nor
 * sets `success`.
 */
#include "PrProjXML/Fix/FixTrackOrderPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Fix/IndexPermutation.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "Utils/qvLogging.h"

#include <vector>

namespace {

using prprojXMLAnalysis::validRef;

constexpr int kVideoGroup = 1;
constexpr int kAudioGroup = 2;

// Returns null for a group that is neither video nor audio; the caller then skips it.
const std::vector<int>* orderForGroup(const TrackGroupXMLInfos& group, const SetSeqTrackOrderAction& action) {
    if (group.type == kVideoGroup)
        return &action.videoTrackFromOldIndexToNew;
    if (group.type == kAudioGroup)
        return &action.audioTrackFromOldIndexToNew;
    return nullptr;
}

std::vector<int> trackIndices(const TrackGroupXMLInfos& group) {
    std::vector<int> indices;
    for (const auto& [trackIndex, trackRef] : group.tracks)
        indices.push_back(trackIndex);
    return indices;
}

// The order maps old index i to a new index, so both the old indices (the group's) and the new ones
// (the order's values) must be exactly 0 to n-1.
bool isPermutationOfTrackIndices(const std::vector<int>& order, const TrackGroupXMLInfos& group) {
    const std::vector<int> indices = trackIndices(group);
    // Tracks 0, 1, 2 with order {2, 0, 1} pass. Tracks 0, 2, 3 fail with any order, because 3 is
    // out of range for three tracks.
    return order.size() == indices.size() && isIndexPermutation(order) && isIndexPermutation(indices);
}

void registerGroup(const ProjectInfosXML& index, const TrackGroupXMLInfos& group,
                   const std::shared_ptr<PrProjAction>& action, FixProject& fix) {
    auto& ids = fix.idToAction[setSeqTrackOrder];
    // The group and its tracks get the same action, because the Track lines in the group and the
    // index in each track must be renumbered alike.
    ids[group.id] = action;
    for (const auto& [trackIndex, trackRef] : group.tracks)
        if (const auto track = validRef(index, trackRef, true))
            ids[track->id] = action;
}

void planSequence(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                  const std::shared_ptr<PrProjAction>& action, FixProject& fix) {
    const auto& orders = static_cast<const SetSeqTrackOrderAction&>(*action);
    for (const auto& groupRef : sequence.trackGroups) {
        const auto group = validRef(index, groupRef, false);
        if (!group)
            continue;
        const std::vector<int>* order = orderForGroup(*group, orders);
        // An empty order asks for no change, so it is skipped without an error.
        if (order == nullptr || order->empty())
            continue;
        if (!isPermutationOfTrackIndices(*order, *group)) {
            QV_LOG(QV_LOG_ERR,
                   "Track order is not a permutation of the track indices, track group left as it is : "
                       << group->id.Str());
            // Only this group is given up; the sequence's other groups are still planned.
            continue;
        }
        registerGroup(index, *group, action, fix);
    }
}

} // namespace

QvResult getSeqTrackOrderToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[setSeqTrackOrder])
        planSequence(*index, static_cast<const SequenceXMLInfos&>(*record), action, fix);
    return QvResult::success();
}
