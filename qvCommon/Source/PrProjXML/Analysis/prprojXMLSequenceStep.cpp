/*
 * Builds the analysis record of one sequence from its parsed XML: group settings, tracks, track
 * items with their effects and transitions, and previews. Control goes from group to track to
 * item, and SequenceWork carries the shared context and the record down that path. Records are
 * reached by id through get-or-create calls, so a transition or a nested sequence can be linked
 * before its own data is filled in. Rejected references mostly cost one element, but a preview
 * whose media is unknown throws and ends the step. Media infos and the multicam id set must
 * therefore be ready beforehand.
 */
#include "PrProjXML/Analysis/prprojXMLSequenceStep.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Analysis/prprojXMLTrackItemSources.h"
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"

#include <stdexcept>

using prprojXMLAnalysis::analysisLog;
using prprojXMLAnalysis::validRef;

namespace {

using prprojXML::kAudioTrackType;
using prprojXML::kDataTrackType;
using prprojXML::kVideoTrackType;
// Both kinds mark a track item as an audio clip; kRemixClipKind also keeps fillFromSubClip from
// linking the item in the ordinary way.
constexpr int kAudioClipKind = 2;
constexpr int kRemixClipKind = 4;

// A sequence while its tracks are built: its inputs and its analysis record.
struct SequenceWork {
    SequenceBeingBuilt sources;
    // A plain reference: the shared pointer held by fillSequenceInfos has to stay alive while this
    // is in use.
    SequenceInfos& record;
};

qvUtf8String audioTrackType(int64_t channelType) {
    // The range is tested before narrowing, because a large 64-bit value could otherwise turn into
    // a valid small one. 2 is passed on as 2, while 4 and -7 both become -1.
    const bool known = channelType >= 0 && channelType <= 3;
    return ProjectInfosXML::getAudioTrackTypeFromIntType(known ? static_cast<int>(channelType) : -1);
}

bool hasKeyframes(const ProjectInfosXML& index, const std::weak_ptr<ComponentParamXMLInfos>& ref) {
    const auto param = validRef(index, ref, true);
    // Any non-empty keyframe text counts, and an unresolved parameter counts as having none.
    return param && param->Keyframes.Size() != 0;
}

bool componentHasKeyframes(const ProjectInfosXML& index, const FilterComponentXMLInfos& component) {
    bool found = false;
    // The call stands left of ||, so each parameter reference is still checked, and logged if
    // rejected, after a keyframe has been found.
    for (const auto& ref : component.params)
        found = hasKeyframes(index, ref) || found;
    return found;
}

bool subComponentsHaveKeyframes(const ProjectInfosXML& index, const FilterComponentXMLInfos& component) {
    bool found = false;
    for (const auto& subRef : component.subComponents) {
        const auto sub = validRef(index, subRef, true);
        if (!sub)
            continue;
        for (const auto& ref : sub->params) {
            if (hasKeyframes(index, ref)) {
                found = true;
                // Leaves only the parameters of this sub-component; the remaining sub-components
                // are still resolved, so their rejected references are still logged.
                break;
            }
        }
    }
    return found;
}

// Motion and opacity are recognised by MatchName, volume by FilterMatchName. Components matching
// none of these names add no values to the item.
void readEffectValues(ProjectInfosXML& index, const std::shared_ptr<FilterComponentXMLInfos>& component,
                      const std::shared_ptr<TrackItemInfos>& item) {
    if (component->MatchName == "AE.ADBE Motion")
        index.fillMotionEffectInfos(component, item);
    if (component->FilterMatchName == "Internal Volume Stereo" ||
        component->FilterMatchName == "Internal Volume Mono")
        index.fillVolumeEffectInfos(component, item);
    if (component->MatchName == "AE.ADBE Opacity")
        index.fillOpacityEffectInfos(component, item);
}

void addParentStyle(SequenceStepContext& context, const FilterComponentXMLInfos& component,
                    const std::shared_ptr<TrackItemInfos>& item, EffectInfos& effect) {
    // No error line is requested here, so a component without a usable parent style passes
    // silently.
    const auto style = validRef(context.index, component.parentStyle, false);
    if (!style)
        return;
    const auto projectItem =
        context.infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(*style));
    pushBackUniqueWeakPtr<ProjectItemInfos>(effect.projectItemDeps, projectItem);
    // Only the style's side of the link is made; linkProjectItem would also overwrite the item's
    // own project item with the style.
    projectItem->addTrackItem(item);
}

// A bypassed effect still shows its sequences, so those stay graphic references.
void addMediaDependency(SequenceStepContext& context, const FilterComponentXMLInfos& component,
                        const SubClipXMLInfos& subClip, EffectInfos& effect) {
    const ProjectInfosXML& index = context.index;
    const auto masterClip = validRef(index, subClip.masterClip, true);
    // The map's end() stands for both "no master clip" and "master clip not mapped", so one test
    // below covers the two cases.
    const auto mapped = masterClip ? context.masterClipToProjectItem.find(masterClip->id)
                                   : context.masterClipToProjectItem.end();
    if (mapped != context.masterClipToProjectItem.end() && !component.Bypass)
        effect.projectItemDeps.push_back(context.infos.getOrCreateProjectItemInfos(
            prprojXMLAnalysis::clipProjectItemKey(index, mapped->second)));
    const auto clip = validRef(index, subClip.clip, true);
    // A clip without a sequence source is passed over silently, whereas a source whose sequence
    // reference fails is logged.
    const auto source = clip ? validRef(index, clip->sequenceSource, false) : nullptr;
    const auto sequence = source ? validRef(index, source->sequence, true) : nullptr;
    if (!sequence)
        return;
    const auto graphic = context.infos.getOrCreateSequenceInfos(sequence->id);
    // The record may not be filled yet. fillSequenceInfos does not write this flag, so it survives
    // whichever of the two comes first.
    graphic->isAEgraphicRef = true;
    effect.sequenceDeps.push_back(graphic);
}

void addEffect(SequenceStepContext& context, const std::shared_ptr<FilterComponentXMLInfos>& component,
               const std::shared_ptr<TrackItemInfos>& item) {
    EffectInfos effect = prprojXMLAnalysis::effectInfosOf(*component);
    // Values are read only on request and only for active effects; names, keyframe flags and the
    // parent style are recorded for bypassed ones too.
    if (context.infos.options.qvWarpAllInfos && !component->Bypass)
        readEffectValues(context.index, component, item);
    // Evaluated before the || below, so that the component's own parameters are checked even when
    // a sub-component already has keyframes.
    const bool ownKeyframes = componentHasKeyframes(context.index, *component);
    if (subComponentsHaveKeyframes(context.index, *component) || ownKeyframes) {
        effect.hasKeyFrames = true;
        item->hasKeyFrames = true;
    }
    addParentStyle(context, *component, item, effect);
    for (const auto& ref : component->subClips)
        if (const auto subClip = validRef(context.index, ref, true))
            addMediaDependency(context, *component, *subClip, effect);
    // Appended last, when the keyframe flag and the dependencies are complete.
    item->effects.push_back(effect);
}

// Must run before the remix handling in fillFromSubClip, which tests the isRemixClip value set
// here.
void copyClipFields(const ClipXMLInfos& clip, TrackItemInfos& item) {
    item.inPoint = clip.InPoint;
    item.outPoint = clip.OutPoint;
    item.audioChannelLayout = clip.AudioChannelLayout;
    // Kind 2 sets only isAudioClip, kind 4 sets both isAudioClip and isRemixClip, and other kinds
    // set neither.
    item.isAudioClip = clip.kind == kAudioClipKind || clip.kind == kRemixClipKind;
    item.speed = clip.PlaybackSpeed;
    item.isSpeedReversed = clip.PlayBackwards;
    // Only the presence of the text matters here, as with FrameHold below; its content is not
    // interpreted.
    item.isTimeRemap = clip.TimeRemapping.Size() != 0;
    item.isMulticam = clip.IsMulticam;
    item.multicamSelectedTrackIndex = clip.SelectedTrackIndex;
    item.label = clip.LabelName;
    item.hasFrameHold = clip.FrameHold.Size() != 0;
    item.frameHold = clip.FrameHoldStart;
    item.isRemixClip = clip.kind == kRemixClipKind;
    item.isAdjustmentLayer = clip.AdjustmentLayer;
    item.audioGain = clip.Gain;
}

// Ties the item to the transitions at its two ends. When one transition joins A to B, it is A's
// tail and B's head, so the single record found by its id ends up with A as input and B as output.
// Its times and type come later, from addTransition.
void linkTransitions(SequenceStepContext& context, const ClipTrackItemXMLInfos& clipItem,
                     const std::shared_ptr<TrackItemInfos>& item) {
    if (const auto head = validRef(context.index, clipItem.headTransition, false)) {
        const auto transition = context.infos.getOrCreateTransitionsInfos(head->id);
        transition->outputTrackItem = item;
        item->headTransition = transition;
    }
    if (const auto tail = validRef(context.index, clipItem.tailTransition, false)) {
        const auto transition = context.infos.getOrCreateTransitionsInfos(tail->id);
        transition->inputTrackItem = item;
        item->tailTransition = transition;
    }
}

void fillFromSubClip(const SequenceWork& work, SubClipXMLInfos& subClip,
                     const std::shared_ptr<TrackItemInfos>& item) {
    SequenceStepContext& context = work.sources.context;
    // Decodes the parsed record's own name in place, which is why `subClip` is not const.
    prprojXMLTools::decodeHTML(subClip.Name);
    item->name = subClip.Name;
    if (const auto clip = validRef(context.index, subClip.clip, true)) {
        copyClipFields(*clip, *item);
        context.index.processRemixClipIfNeeded(clip, context.masterClipToProjectItem, false, item,
                                               context.infos);
    }
    // Remix clips have already been given to processRemixClipIfNeeded above. When the clip
    // reference fails, isRemixClip keeps its default and decides this branch.
    if (!item->isRemixClip)
        fillTrackItemProjectItemAndSource(work.sources, item, subClip);
}

void fillTrackItem(const SequenceWork& work, const ClipTrackItemXMLInfos& clipItem,
                   const std::shared_ptr<TrackItemInfos>& item) {
    SequenceStepContext& context = work.sources.context;
    item->nodeId = clipItem.prProID;
    item->objectId = clipItem.id;
    item->start = clipItem.start;
    item->end = clipItem.end;
    item->isMuted = clipItem.isMuted;
    linkTransitions(context, clipItem, item);
    if (const auto chain = validRef(context.index, clipItem.components, true))
        for (const auto& ref : chain->components)
            if (const auto component = validRef(context.index, ref, true))
                addEffect(context, component, item);
    if (const auto subClip = validRef(context.index, clipItem.subClip, true))
        fillFromSubClip(work, *subClip, item);
    // Runs even when the sub-clip reference was rejected, and after the sub-clip's fields have
    // been copied.
    fillTrackItemOriginalAudio(work.sources, item, clipItem);
}

// An item is registered even when its reference fails: it then keeps every default.
void addTrackItem(const SequenceWork& work, TrackInfos& track, int index,
                  const std::weak_ptr<ClipTrackItemXMLInfos>& ref) {
    SequenceStepContext& context = work.sources.context;
    const auto item = std::make_shared<TrackItemInfos>();
    if (const auto clipItem = validRef(context.index, ref, true))
        fillTrackItem(work, *clipItem, item);
    track.trackItems[index] = item;
    // This must follow fillTrackItem, which sets the objectId used as the key. track.trackItems
    // holds the item weakly, so that entry alone does not keep it alive.
    context.infos.objectIDToTrackItemInfos[item->objectId] = item;
}

// Unlike a track item, a rejected transition leaves no entry in the track. An accepted one
// completes the record that linkTransitions may already have created for the same id.
void addTransition(SequenceStepContext& context, TrackInfos& track, int index,
                   const std::weak_ptr<TransitionTrackItemXMLInfos>& ref) {
    const auto transitionItem = validRef(context.index, ref, true);
    if (!transitionItem)
        return;
    const auto transition = context.infos.getOrCreateTransitionsInfos(transitionItem->id);
    transition->isAudio = transitionItem->isAudio;
    transition->start = transitionItem->start;
    transition->end = transitionItem->end;
    transition->typeTransition = transitionItem->displayName;
    track.transitions[index] = transition;
}

// Copies the track's own type, with the extra data of audio and data tracks. An unrecognised type
// leaves the track's defaults in place.
void setTrackKind(SequenceStepContext& context, const TrackXMLInfos& trackXML, int groupType,
                  TrackInfos& track) {
    if (trackXML.type == kAudioTrackType) {
        if (groupType != kAudioTrackType)
            analysisLog().log(QV_LOG_ERR, "Error !! TrackGroup is Audio and Track is not Audio !!");
        track.type = kAudioTrackType;
        track.audioTrackType = audioTrackType(trackXML.channelType);
    } else if (trackXML.type == kDataTrackType) {
        track.type = kDataTrackType;
        const ProjectInfosXML& index = context.index;
        // The dereference of `style` below depends on this check, since findClipProjectItem
        // returns null for an unknown id.
        if (index.isIdInMap(index.clipProjectItemsInfos, trackXML.parentStyle, "clipProjectItemsInfos",
                            true)) {
            const auto style = prprojXMLAnalysis::findClipProjectItem(index, trackXML.parentStyle);
            track.parentStyle =
                context.infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(*style));
        }
    } else if (trackXML.type == kVideoTrackType) {
        track.type = kVideoTrackType;
    }
}

// The pointer leads into the sequence record itself, so writing through it changes that record;
// null means the group type has no track list.
std::map<int, TrackInfos>* tracksOfGroupType(SequenceInfos& sequence, int groupType) {
    switch (groupType) {
    case kVideoTrackType:
        return &sequence.video;
    case kAudioTrackType:
        return &sequence.audio;
    case kDataTrackType:
        return &sequence.data;
    default:
        return nullptr;
    }
}

// Tracks are filed by their group's type, whatever their own type says.
void addTrack(const SequenceWork& work, int groupType, int index, const std::weak_ptr<TrackXMLInfos>& ref) {
    SequenceStepContext& context = work.sources.context;
    TrackInfos track;
    // A rejected track reference still files a default track under its index, so the position
    // stays visible in the result.
    if (const auto trackXML = validRef(context.index, ref, true)) {
        setTrackKind(context, *trackXML, groupType, track);
        for (const auto& [itemIndex, itemRef] : trackXML->clipItems)
            addTrackItem(work, track, itemIndex, itemRef);
        for (const auto& [transitionIndex, transitionRef] : trackXML->transitionItems)
            addTransition(context, track, transitionIndex, transitionRef);
    }
    // For a group of another type the track is dropped here, although its items and transitions
    // have already been registered in the shared infos.
    if (auto* tracks = tracksOfGroupType(work.record, groupType))
        (*tracks)[index] = track;
}

void addPreview(SequenceStepContext& context, SequenceInfos& sequence, int index,
                const std::weak_ptr<PreviewsMediaSerializerXMLInfos>& ref) {
    const auto preview = validRef(context.index, ref, true);
    const auto media = preview ? validRef(context.index, preview->media, true) : nullptr;
    if (!media)
        return;
    // The actual path is used only when filePath is empty: "" with "/previews/a.mpeg" gives the
    // latter. If both are empty, the lookup below runs with an empty path.
    const bool useActual = media->filePath.Size() == 0 && media->actualMediaFilePath.Size() != 0;
    const qvUtf8String& path = useActual ? media->actualMediaFilePath : media->filePath;
    sequence.previews[index].path = path;
    const auto found = context.infos.filePathToMediaInfos.find(path);
    // Preview media must already be listed under this exact path. Nothing in this step catches the
    // exception, so a miss also abandons the sequence's remaining groups.
    if (found == context.infos.filePathToMediaInfos.end()) {
        analysisLog().log(QV_LOG_ERR, "Impossible to find Preview MediaPath ", path,
                          " in o_projectInfos.filePathToMediaInfos");
        throw std::runtime_error("Impossible to find Preview in o_projectInfos.filePathToMediaInfos");
    }
    found->second->isPreviewMedia = true;
}

// The group's frameRate is stored as sample rate ticks for audio and as frame rate ticks for
// video. Data groups change nothing, and with several groups of one type the last one processed
// wins.
void copyGroupSettings(const TrackGroupXMLInfos& group, SequenceInfos& sequence) {
    if (group.type == kAudioTrackType) {
        sequence.sequenceSampleRateTicks = group.frameRate;
    } else if (group.type == kVideoTrackType) {
        sequence.sequenceFrameRateTicks = group.frameRate;
        sequence.fieldType = static_cast<uint8_t>(group.fieldType);
        sequence.pixelAspectRatio = group.pixelAspectRatio;
        sequence.width = group.frameRect.width();
        sequence.height = group.frameRect.height();
        sequence.colorSpace = group.colorProfileName;
    }
}

void addTrackGroup(const SequenceWork& work, const std::weak_ptr<TrackGroupXMLInfos>& ref) {
    SequenceStepContext& context = work.sources.context;
    const auto group = validRef(context.index, ref, true);
    if (!group)
        return;
    // Settings and tracks come before previews, so they are already in the record if a preview
    // throws.
    copyGroupSettings(*group, work.record);
    for (const auto& [index, trackRef] : group->tracks)
        addTrack(work, group->type, index, trackRef);
    for (const auto& [index, previewRef] : group->previews)
        addPreview(context, work.record, index, previewRef);
}

} // namespace

void fillSequenceInfos(SequenceStepContext& context, const qvUtf8String& objectUID,
                       SequenceXMLInfos* sequence) {
    // A null sequence returns before the get-or-create call, so it leaves no empty record behind.
    if (!sequence)
        return;
    const auto record = context.infos.getOrCreateSequenceInfos(objectUID);
    record->ID = objectUID;
    record->isMergedClip = sequence->beSequenceIsMergedClip;
    // The name is decoded in the parsed sequence and then copied, so this must stay ahead of the
    // assignment to sequenceName.
    prprojXMLTools::decodeHTML(sequence->name);
    record->sequenceName = sequence->name;
    // Depends on multicamSequenceIds being complete before this call; an id added later would not
    // update the flag.
    record->isMulticamClip = context.multicamSequenceIds.count(objectUID) != 0;
    const SequenceWork work{{context, objectUID, *sequence}, *record};
    for (const auto& ref : sequence->trackGroups)
        addTrackGroup(work, ref);
}
