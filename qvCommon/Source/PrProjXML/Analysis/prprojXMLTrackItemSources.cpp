/*
 * Resolves what a track item shows by walking from its sub clip to the master clip, then to that
 * master clip's clips and their media or sequence sources. One entry point sets the project item
 * and source duration, the other sets the original audio medium of audio items. Merged-clip
 * sequences also write to a map in the shared index, and later project-item lookups read it. Most
 * unresolved links are logged and skipped, some are also recorded as errors in the result, and a
 * project item that must exist but does not raises std::runtime_error.
 */
#include "PrProjXML/Analysis/prprojXMLTrackItemSources.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"

#include <stdexcept>

using prprojXMLAnalysis::analysisLog;
using prprojXMLAnalysis::linkProjectItem;
using prprojXMLAnalysis::mediaOfClip;
using prprojXMLAnalysis::validRef;

namespace {

// Compared with the kind of a clip that has a sequence source. Any other kind is logged as an
// error, but its sequence is still followed.
constexpr int kRemixClipKind = 4;

// Logs the message and also marks the result as failed, then returns, so the caller decides
// whether to go on. Plain analysisLog calls elsewhere leave the result alone.
void recordError(const SequenceBeingBuilt& sequence, const qvUtf8String& message) {
    analysisLog().log(QV_LOG_ERR, message);
    sequence.context.result.setError(message.Str());
}

// Analysis items are looked up by the key derived from the record, not by the object id the maps
// hold, so a mapped id has to be resolved to its record first.
std::shared_ptr<ProjectItemInfos> projectItemOf(const SequenceBeingBuilt& sequence,
                                                const ClipProjectItemXMLInfos& record) {
    return sequence.context.infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(record));
}

// The first item of a merged-clip sequence on a component master clip ties that master clip to the
// merged clip, and links the component's project items with the merged clip's both ways.
void noteMergedClipComponent(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                             const MasterClipXMLInfos& masterClip) {
    // An untagged master clip leaves the item unmarked and adds no map entry. assignProjectItem
    // then relies on the direct map alone.
    if (!masterClip.IsComponentMasterClip) {
        analysisLog().log(QV_LOG_ERR, "Master Clip in Merged Clip is not tagged as IsPartOfAMergedClip");
        return;
    }
    // Set ahead of the early return below, so that later items on the same component are marked
    // too, although the linking happens once.
    item->isMergedClipComponent = true;
    ProjectInfosXML& index = sequence.context.index;
    // An existing entry means this master clip was already linked. The push_back calls below do
    // not check for duplicates, so without this test two items on one master clip would link the
    // same pair twice.
    if (index.mergedClipMasterClipToProjectItem.count(masterClip.id) != 0)
        return;
    const auto mapped = sequence.context.mapSequenceIDtoProjectItemID.find(sequence.objectUID);
    if (mapped == sequence.context.mapSequenceIDtoProjectItemID.end()) {
        analysisLog().log(
            QV_LOG_ERR,
            "Merged Clip Sequence ID Should be inside the special map to Project ID ! Sequence ID : ",
            sequence.objectUID);
        return;
    }
    // assignProjectItem reads this entry for the same item right afterwards. If the sequence has
    // no mapping, the return above leaves the entry out, and a component master clip absent from
    // the direct map then ends in an exception.
    index.mergedClipMasterClipToProjectItem[masterClip.id] = mapped->second;
    const auto mergedRecord = prprojXMLAnalysis::findClipProjectItem(index, mapped->second);
    for (const auto& ref : masterClip.clipProjectItems) {
        const auto componentRecord = ref.lock();
        if (!componentRecord)
            continue;
        const auto component = projectItemOf(sequence, *componentRecord);
        // Without a record for the merged clip there is nothing to link to, yet the component's
        // own project item has already been requested above.
        if (!mergedRecord)
            continue;
        const auto merged = projectItemOf(sequence, *mergedRecord);
        merged->linkedProjectItems.push_back(component);
        component->linkedProjectItems.push_back(merged);
    }
}

// The log gets the detailed text and the exception only the id. Since this never returns, the
// caller can dereference its record after the check.
[[noreturn]] void throwMissingProjectItem(const qvUtf8String& logged, const qvUtf8String& objectUID) {
    analysisLog().log(QV_LOG_ERR, logged);
    throw std::runtime_error("ProjectItem not found in clipProjectItemsInfos - ID : " + objectUID.Str());
}

// The suffix shows in the log which route failed: empty for the direct map, " (2)" for the
// merged-clip map.
void linkMappedProjectItem(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                           const qvUtf8String& objectUID, const char* suffix) {
    const auto record = prprojXMLAnalysis::findClipProjectItem(sequence.context.index, objectUID);
    if (!record)
        throwMissingProjectItem(qvUtf8String("projectItemObjectUID ") + objectUID +
                                    " is not in clipProjectItemsInfos - Should be impossible here" + suffix,
                                objectUID);
    linkProjectItem(item, projectItemOf(sequence, *record));
}

// Tries the direct master clip map first, and the merged-clip map only for component master clips.
// A component found in the direct map therefore links to that item, not to the merged clip.
void assignProjectItem(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                       const MasterClipXMLInfos& masterClip) {
    const auto& masterClipToProjectItem = sequence.context.masterClipToProjectItem;
    const auto mapped = masterClipToProjectItem.find(masterClip.id);
    if (mapped != masterClipToProjectItem.end()) {
        linkMappedProjectItem(sequence, item, mapped->second, "");
        return;
    }
    // An ordinary master clip may have no project item: the item stays unlinked and the build
    // continues. Items named Graphic or Mirror skip the warning.
    if (!masterClip.IsComponentMasterClip) {
        if (item->name != "Graphic" && item->name != "Mirror")
            analysisLog().log(QV_LOG_WARN,
                              "Impossible to find ProjectItem ID for this TrackItem - ID : ", item->nodeId,
                              " - Name : ", item->name);
        return;
    }
    const auto& mergedMap = sequence.context.index.mergedClipMasterClipToProjectItem;
    const auto merged = mergedMap.find(masterClip.id);
    // Unlike the ordinary case above, a component master clip found in neither map stops the build
    // with an exception.
    if (merged == mergedMap.end()) {
        analysisLog().log(QV_LOG_ERR,
                          "Impossible to find subClip->MasterClip_ObjectURef in "
                          "masterClipMergedTrackItem_to_MergedProjectItem - ID : ",
                          item->nodeId, " - Name : ", item->name, " - Ref : ", masterClip.id);
        throw std::runtime_error("Impossible to find subClip->MasterClip_ObjectURef in "
                                 "masterClipMergedTrackItem_to_MergedProjectItem for " +
                                 masterClip.id.Str());
    }
    linkMappedProjectItem(sequence, item, merged->second, " (2)");
}

// The media of a merged clip's components are the merged clip's media.
void linkMergedClipMedium(const SequenceBeingBuilt& sequence, const MediaXMLInfos& media) {
    // Runs for each item of a merged-clip sequence whose media resolves. The sequence id leads to
    // the merged clip's project item, which then collects the media of its components.
    const auto mapped = sequence.context.mapSequenceIDtoProjectItemID.find(sequence.objectUID);
    if (mapped == sequence.context.mapSequenceIDtoProjectItemID.end()) {
        recordError(
            sequence,
            qvUtf8String("Impossible to find Sequence ID in mapSequenceIDtoProjectItemID (Merged Clip) : ") +
                sequence.objectUID);
        return;
    }
    const qvUtf8String key = prprojXMLAnalysis::clipProjectItemKey(sequence.context.index, mapped->second);
    ProjectInfos& infos = sequence.context.infos;
    // Tested before the get-or-create call, after which absence could no longer be told. The error
    // is recorded, but the link is still made; the media lookup below follows the same pattern.
    if (infos.idToProjectItemInfos.count(key) == 0)
        recordError(sequence,
                    qvUtf8String("Impossible to find ProjectItem in list for merged Clip special action : ") +
                        key);
    const auto merged = infos.getOrCreateProjectItemInfos(key);
    // One offline component is enough to mark the whole merged clip offline, and an online
    // component does not clear the flag.
    if (media.offlineReason.Size() != 0)
        merged->isOfflineClip = true;
    if (infos.filePathToMediaInfos.count(media.filePath) == 0)
        recordError(sequence,
                    qvUtf8String("Impossible to find MediaInfos in list for merged Clip mediaPath : ") +
                        media.filePath);
    const auto medium = infos.getOrCreateMediaInfos(media.filePath);
    // Several items can use the same file, so both sides append uniquely: two items on one path
    // leave one entry in each list.
    pushBackUniqueWeakPtr<ProjectItemInfos>(medium->projectItems, merged);
    pushBackUniqueWeakPtr<MediaInfos>(merged->medias, medium);
}

// The first clip with a media source gives the item its source; sequence sources count as found.
void findSource(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                const MasterClipXMLInfos& masterClip) {
    const ProjectInfosXML& index = sequence.context.index;
    bool sequenceSourceSeen = false;
    // A media source ends the search, while a sequence source only sets the flag and lets it go
    // on. With a sequence source on the first clip and a media source on the second, the duration
    // comes from the second and no error is recorded.
    for (const auto& ref : masterClip.clips) {
        const auto clip = validRef(index, ref, true);
        if (!clip)
            continue;
        if (const auto source = validRef(index, clip->mediaSource, false)) {
            // The duration is taken even when the source's media cannot be resolved, and the
            // search ends in that case as well.
            item->mediaOriginalDuration = source->originalDuration;
            const auto media = validRef(index, source->media, true);
            if (media && sequence.xml.beSequenceIsMergedClip)
                linkMergedClipMedium(sequence, *media);
            return;
        }
        if (validRef(index, clip->sequenceSource, true))
            sequenceSourceSeen = true;
        else
            analysisLog().log(QV_LOG_WARN,
                              "Impossible to find Source in mediaSourcesInfos or in "
                              "SequenceSourceInfos for Clip ID : ",
                              clip->id);
    }
    // Reached only when no clip had a media source. A master clip with no clips at all also ends
    // here and records the error.
    if (!sequenceSourceSeen)
        recordError(sequence, qvUtf8String("Impossible to find Source in mediaSourcesInfos or in "
                                           "SequenceSourceInfos for TrackItem ID : ") +
                                  item->nodeId + " - " + item->objectId);
}

void setOriginalAudioMedium(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                            const MediaXMLInfos& media, bool warnIfDifferent) {
    const auto medium = sequence.context.infos.getOrCreateMediaInfos(media.filePath);
    const auto current = item->originalAudioMedia.lock();
    // Media are compared as objects, so meeting the same medium again stays silent. The caller
    // turns the message on once it has set a medium itself.
    if (warnIfDifferent && current && current != medium)
        analysisLog().log(QV_LOG_ERR,
                          "Track Item has multiple Original Audio (Audio Audition / Rendered) and "
                          "structure does not accept that for now ... - TrackItem: ",
                          item->objectId);
    // The item holds a single medium, so the last one set wins, whereas each medium keeps its own
    // list of items. After A.wav and then B.wav, the item refers to B.wav and both media list the
    // item.
    item->originalAudioMedia = medium;
    pushBackUniqueWeakPtr<TrackItemInfos>(medium->originalAudioTrackItems, item);
}

void visitOriginalMasterClip(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                             const MasterClipXMLInfos& masterClip, bool& mediumSet) {
    const ProjectInfosXML& index = sequence.context.index;
    for (const auto& ref : masterClip.clips) {
        const auto clip = validRef(index, ref, true);
        if (!clip)
            continue;
        if (const auto media = mediaOfClip(index, *clip)) {
            // The flag is passed before it is raised, so the first medium of a pass never triggers
            // the message and later differing ones do.
            setOriginalAudioMedium(sequence, item, *media, mediumSet);
            mediumSet = true;
        }
        // A sequence nested inside the original sequence is reported but not entered, which keeps
        // the walk one level deep.
        if (validRef(index, clip->sequenceSource, false))
            analysisLog().log(QV_LOG_ERR,
                              "Original Clip (Audio Audition / Rendered) is a Sequence which has a "
                              "TrackItem which is also a sequence..  - No error thrown but this dep "
                              "will not be included - TrackItem: ",
                              item->objectId);
    }
}

// One audio clip item of an original sequence; nested sequences and original clips are not followed.
void visitOriginalClipItem(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                           const ClipTrackItemXMLInfos& clipItem, bool& mediumSet) {
    const ProjectInfosXML& index = sequence.context.index;
    if (const auto masterClip = prprojXMLAnalysis::masterClipOf(index, clipItem))
        visitOriginalMasterClip(sequence, item, *masterClip, mediumSet);
    // The clip item's own master clip has been handled by now; only its further original clip is
    // left out.
    if (validRef(index, clipItem.originalSubClip, false))
        analysisLog().log(QV_LOG_ERR,
                          "Original Clip (Audio Audition / Rendered) is a Sequence which also has a "
                          "trackItem which has Original Clip .. - No error thrown but this dep will "
                          "not be included - TrackItem: ",
                          item->objectId);
}

void visitOriginalSequence(const SequenceBeingBuilt& sequence, const std::shared_ptr<TrackItemInfos>& item,
                           const SequenceXMLInfos& original) {
    // One flag serves the whole sequence, across its clip items. It starts false because the item
    // may already hold a medium from an earlier clip, which the first medium found here replaces
    // silently.
    bool mediumSet = false;
    prprojXMLAnalysis::forEachAudioClipItem(sequence.context.index, original,
                                            [&](const ClipTrackItemXMLInfos& clipItem) {
                                                visitOriginalClipItem(sequence, item, clipItem, mediumSet);
                                            });
}

void followOriginalSequenceSource(const SequenceBeingBuilt& sequence,
                                  const std::shared_ptr<TrackItemInfos>& item,
                                  const std::shared_ptr<ClipXMLInfos>& clip,
                                  const SequenceSourceXMLInfos& source) {
    SequenceStepContext& context = sequence.context;
    // Only a message: a clip of another kind skips the remix step below, but its sequence is still
    // visited for media.
    if (clip->kind != kRemixClipKind)
        analysisLog().log(QV_LOG_ERR,
                          "Original Clip (Audio Audition / Rendered) is a Sequence Source but is not "
                          "Remix Clip ! Weird - maybe Merged Clip ? - TrackItem: ",
                          item->objectId);
    const auto original = validRef(context.index, source.sequence, true);
    if (!original)
        return;
    // Remix clips mark the original sequence's record and pass through the index's remix
    // processing before the sequence is searched for audio.
    if (clip->kind == kRemixClipKind) {
        context.infos.getOrCreateSequenceInfos(original->id)->isRemixSequence = true;
        context.index.processRemixClipIfNeeded(clip, context.masterClipToProjectItem, true, item,
                                               context.infos);
    }
    visitOriginalSequence(sequence, item, *original);
}

} // namespace

void fillTrackItemProjectItemAndSource(const SequenceBeingBuilt& sequence,
                                       const std::shared_ptr<TrackItemInfos>& item,
                                       const SubClipXMLInfos& subClip) {
    const auto masterClip = validRef(sequence.context.index, subClip.masterClip, true);
    // Without a master clip neither the project item nor the source can be found, so the item is
    // left as it was.
    if (!masterClip)
        return;
    // Must come before assignProjectItem, which may need the map entry written here.
    // assignProjectItem can throw, and then findSource does not run.
    if (sequence.xml.beSequenceIsMergedClip)
        noteMergedClipComponent(sequence, item, *masterClip);
    assignProjectItem(sequence, item, *masterClip);
    findSource(sequence, item, *masterClip);
}

void fillTrackItemOriginalAudio(const SequenceBeingBuilt& sequence,
                                const std::shared_ptr<TrackItemInfos>& item,
                                const ClipTrackItemXMLInfos& clipTrackItem) {
    const ProjectInfosXML& index = sequence.context.index;
    if (!clipTrackItem.isAudio)
        return;
    const auto originalSubClip = validRef(index, clipTrackItem.originalSubClip, false);
    // A missing original sub clip and a missing master clip both end as null, so the single check
    // below covers both.
    const auto masterClip = originalSubClip ? validRef(index, originalSubClip->masterClip, true) : nullptr;
    if (!masterClip)
        return;
    for (const auto& ref : masterClip->clips) {
        const auto clip = validRef(index, ref, true);
        if (!clip)
            continue;
        // No message about differing media is wanted here, so with several clips the last medium
        // silently stays.
        if (const auto media = mediaOfClip(index, *clip))
            setOriginalAudioMedium(sequence, item, *media, false);
        // Followed after the clip's own media, so a medium found inside the original sequence
        // replaces the one just set.
        if (const auto source = validRef(index, clip->sequenceSource, false))
            followOriginalSequenceSource(sequence, item, clip, *source);
    }
}
