/*
 * Turns the weak references of the parsed project index into usable objects for the analysis
 * build, and walks a sequence through groups and tracks down to its clip items. Lookups pass
 * through validRef or a direct map search, so a reference that fails gives null or skips one
 * branch instead of stopping the build. The index is only read here; the one step that changes
 * analysis records is the two-way link between a track item and its project item.
 */
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"

#include "PrProjXML/Analysis/ProjectItemInfos.h"
#include "PrProjXML/Analysis/TrackItemInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"

namespace prprojXMLAnalysis {

namespace {

// Shared inner loop of both public walks. The locked clipItem pointer keeps the record alive while
// `visit` runs, so a visitor must not keep the plain reference after it returns.
void forEachClipItemOfGroup(const ProjectInfosXML& index, const TrackGroupXMLInfos& group,
                            const std::function<void(const ClipTrackItemXMLInfos&)>& visit) {
    for (const auto& trackEntry : group.tracks) {
        const auto track = validRef(index, trackEntry.second, true);
        if (!track)
            continue;
        for (const auto& clipEntry : track->clipItems)
            if (const auto clipItem = validRef(index, clipEntry.second, true))
                visit(*clipItem);
    }
}

} // namespace

qvUtf8String clipProjectItemKey(const ProjectInfosXML& index, const qvUtf8String& objectUID) {
    const auto record = findClipProjectItem(index, objectUID);
    // Returned by value because `record` is a local owner; a record with ID "12" filed under "abc"
    // gives "12".
    return record && record->prProID.Size() != 0 ? record->prProID : objectUID;
}

std::shared_ptr<ClipProjectItemXMLInfos> findClipProjectItem(const ProjectInfosXML& index,
                                                             const qvUtf8String& objectUID) {
    const auto found = index.clipProjectItemsInfos.find(objectUID);
    if (found == index.clipProjectItemsInfos.end())
        return nullptr;
    // The cast is unchecked, so clipProjectItemsInfos must hold nothing but clip project items.
    return std::static_pointer_cast<ClipProjectItemXMLInfos>(found->second);
}

std::shared_ptr<MasterClipXMLInfos> masterClipOf(const ProjectInfosXML& index,
                                                 const ClipTrackItemXMLInfos& clipItem) {
    const auto subClip = validRef(index, clipItem.subClip, true);
    return subClip ? validRef(index, subClip->masterClip, true) : nullptr;
}

std::shared_ptr<MediaXMLInfos> mediaOfClip(const ProjectInfosXML& index, const ClipXMLInfos& clip) {
    const auto source = validRef(index, clip.mediaSource, false);
    return source ? validRef(index, source->media, true) : nullptr;
}

void linkProjectItem(const std::shared_ptr<TrackItemInfos>& item,
                     const std::shared_ptr<ProjectItemInfos>& projectItem) {
    // Both pointers must be non-null. The item side is a weak reference, so it does not keep the
    // project item alive.
    item->projectItem_ref = projectItem;
    projectItem->addTrackItem(item);
}

EffectInfos effectInfosOf(const FilterComponentXMLInfos& component) {
    EffectInfos effect;
    effect.name = component.DisplayName;
    effect.matchName = component.MatchName.Size() != 0 ? component.MatchName : component.FilterMatchName;
    effect.videoFilterType = component.VideoFilterType;
    return effect;
}

void forEachClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence, bool logGroups,
                     const std::function<void(const ClipTrackItemXMLInfos&)>& visit) {
    for (const auto& groupRef : sequence.trackGroups)
        if (const auto group = validRef(index, groupRef, logGroups))
            forEachClipItemOfGroup(index, *group, visit);
}

void forEachAudioClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                          const std::function<void(const ClipTrackItemXMLInfos&)>& visit) {
    for (const auto& groupRef : sequence.trackGroups) {
        const auto group = validRef(index, groupRef, true);
        // The group's type decides, not the track's own, and tracks of other groups are never
        // resolved, so they log nothing.
        if (group && group->type == prprojXML::kAudioTrackType)
            forEachClipItemOfGroup(index, *group, visit);
    }
}

} // namespace prprojXMLAnalysis
