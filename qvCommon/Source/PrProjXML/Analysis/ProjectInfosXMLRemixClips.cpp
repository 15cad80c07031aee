/*
 * Finds what a remix clip really comes from and links its track item to that. The first source is
 * the sequence the remix clip points to: the project item behind its audio clips is taken. Failing
 * that, the clip's original child clip leads to a master clip, and from there to a project item
 * through the caller's map, or to a plain medium if the map has no entry. Contradictory or broken
 * references are logged and thrown as std::runtime_error.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/TrackItemInfos.h"
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"

#include <stdexcept>

using prprojXMLAnalysis::linkProjectItem;
using prprojXMLAnalysis::validRef;

namespace {

constexpr int kRemixClipKind = 4;
constexpr QvLogSite kLog = prprojXMLAnalysis::analysisLog("processRemixClipIfNeeded");

// Never returns normally. Callers rely on this: they dereference the pointer they have just tested
// right after the call.
void logAndThrow(const qvUtf8String& logged, const qvUtf8String& thrown) {
    kLog.log(QV_LOG_ERR, logged);
    throw std::runtime_error(thrown.Str());
}

// Every audio clip of the remix sequence must come from one project item; true when one was found.
bool linkProjectItemFromRemixSequence(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                                      const ClipXMLInfos& clip, const std::shared_ptr<TrackItemInfos>& item,
                                      ProjectInfos& infos) {
    bool found = false;
    prprojXMLAnalysis::forEachAudioClipItem(index, sequence, [&](const ClipTrackItemXMLInfos& clipItem) {
        const auto masterClip = prprojXMLAnalysis::masterClipOf(index, clipItem);
        // Leaves only the lambda, so this clip adds nothing and found keeps its value.
        if (!masterClip)
            return;
        for (const auto& projectItemRef : masterClip->clipProjectItems) {
            const auto projectItemXML = validRef(index, projectItemRef, true);
            if (!projectItemXML)
                continue;
            const auto projectItem =
                infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(*projectItemXML));
            const auto current = item->projectItem_ref.lock();
            // Comparing pointers is enough, because the table hands out one record per key. Two
            // clips with the same project item pass, while a different one throws. A link the item
            // had before this walk counts as well.
            if (current && current != projectItem) {
                const qvUtf8String message = qvUtf8String("Remix Clip ") + clip.id +
                                             " - Remix Sequence has clips with different Project Items !";
                logAndThrow(message, message);
            }
            linkProjectItem(item, projectItem);
            found = true;
        }
    });
    return found;
}

// A master clip without project item: the item depends on the first medium of its clips.
void linkFirstMedium(const ProjectInfosXML& index, const MasterClipXMLInfos& masterClip,
                     const std::shared_ptr<TrackItemInfos>& item, ProjectInfos& infos) {
    // The first clip that resolves and has a medium wins; if there is none, the item is left as it
    // was.
    for (const auto& clipRef : masterClip.clips) {
        const auto clip = validRef(index, clipRef, true);
        if (!clip)
            continue;
        const auto media = prprojXMLAnalysis::mediaOfClip(index, *clip);
        if (!media)
            continue;
        const auto medium = infos.getOrCreateMediaInfos(media->filePath);
        item->mediaOtherDep = medium;
        // The medium also refers back to the item, so the dependency can be followed from either
        // side.
        pushBackUniqueWeakPtr<TrackItemInfos>(medium->trackItemsDirectDep, item);
        return;
    }
}

// Fallback by way of the original child clip. A missing child clip throws, but a child clip
// without a master clip just leaves the item unlinked.
void linkFromOriginalChildClip(const ProjectInfosXML& index, const ClipXMLInfos& clip,
                               const std::map<qvUtf8String, qvUtf8String>& masterClipToProjectItem,
                               const std::shared_ptr<TrackItemInfos>& item, ProjectInfos& infos) {
    const auto childClip = validRef(index, clip.originalChildClip, true);
    if (!childClip) {
        const qvUtf8String message =
            qvUtf8String("Remix Clip should have an OriginalChildClip_ObjectRef : ") + clip.id;
        logAndThrow(message, message);
    }
    const auto masterClip = validRef(index, childClip->masterClip, true);
    if (!masterClip)
        return;
    // The map leads from a master clip's id to a project item's object id. A miss is tolerated
    // with a warning, unlike an object id that the index does not know, which throws below.
    const auto mapped = masterClipToProjectItem.find(masterClip->id);
    if (mapped == masterClipToProjectItem.end()) {
        kLog.log(QV_LOG_WARN,
                 "Remix Clip has OriginalChildClip linked to MasterClip without associated Project Item - "
                 "MasterClipID: ",
                 masterClip->id);
        linkFirstMedium(index, *masterClip, item, infos);
        return;
    }
    const auto projectItemXML = prprojXMLAnalysis::findClipProjectItem(index, mapped->second);
    if (!projectItemXML)
        logAndThrow(qvUtf8String("projectItemObjectID is not in List ! ") + mapped->second,
                    qvUtf8String("projectItemObjectID is not in List !") + mapped->second);
    // The record is filed under the key derived from the XML item, not under the object id found
    // in the map.
    linkProjectItem(item,
                    infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(*projectItemXML)));
}

} // namespace

// With originalAudio set, the item is not changed at all: the only effect is to mark the source
// sequence's record as a remix sequence. Otherwise the item is flagged as a remix clip even if no
// project item is found for it later.
void ProjectInfosXML::processRemixClipIfNeeded(
    std::shared_ptr<ClipXMLInfos> clip, const std::map<qvUtf8String, qvUtf8String>& masterClipToProjectItem,
    bool originalAudio, std::shared_ptr<TrackItemInfos> item, ProjectInfos& infos) {
    if (clip->kind != kRemixClipKind)
        return;
    if (!originalAudio)
        item->isRemixClip = true;
    bool found = false;
    const auto source = validRef(*this, clip->sequenceSource, true);
    const auto sequence = source ? validRef(*this, source->sequence, true) : nullptr;
    if (sequence) {
        // Creates the record if the sequence has none yet, so the flag can be set at this point in
        // either case.
        const auto remixSequence = infos.getOrCreateSequenceInfos(sequence->id);
        remixSequence->isRemixSequence = true;
        if (originalAudio)
            return;
        item->remixSequence = remixSequence;
        // Stays false when no audio clip leads to a project item. The fallback then runs, and the
        // item keeps its remixSequence link beside whatever the fallback adds.
        found = linkProjectItemFromRemixSequence(*this, *sequence, *clip, item, infos);
    }
    if (originalAudio || found)
        return;
    kLog.log(QV_LOG_ERR, "Remix Clip ", clip->id,
             " - Impossible to find Project Item from Sequence Source - Checking now "
             "from OriginalChildClip");
    linkFromOriginalChildClip(*this, *clip, masterClipToProjectItem, item, infos);
}
