/*
 * Decides which clips a track-item action must change and which keyframes have to move with them.
 * For each track item it follows the references to the subclip and its clip, compares the clip
 * with the action, and enters the action under the clip's id in `fix.idToAction`. When the in or
 * out point differs, it also walks the item's filter components and plans a shift for each
 * keyframed parameter. Nothing is written to the project here; the results are entries in `fix`.
 */
#include "PrProjXML/Fix/FixTrackItemInfosPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "Utils/qvLogging.h"

#include <stdexcept>

namespace {

using prprojXMLAnalysis::validRef;

std::shared_ptr<KeyframesFixAction> makeShiftAction(const SetTrackItemInfosAction& cause, double shift,
                                                    FixProject& fix) {
    auto made = std::make_shared<KeyframesFixAction>();
    made->itemID = cause.itemID;
    made->ticksShift = shift;
    const auto group = fix.groupKeyToActions.find(cause.groupKey);
    // Listing the action with its cause's group lets it be found there too. If the group is
    // unknown, the action is still returned and entered by parameter id.
    if (group != fix.groupKeyToActions.end())
        group->second->at(fixKeyFrames_trackItem)->push_back(made);
    return made;
}

void shiftComponentTree(const ProjectInfosXML& index, const FilterComponentXMLInfos& component,
                        const std::shared_ptr<SetTrackItemInfosAction>& action, double shift,
                        std::set<const PrProjAction*>& shifted, FixProject& fix) {
    addComponentKeyframeShifts(component, action, shift, shifted, fix);
    for (const auto& subRef : component.subComponents) {
        const auto sub = validRef(index, subRef, true);
        if (!sub)
            continue;
        addComponentKeyframeShifts(*sub, action, shift, shifted, fix);
        // Only one level of sub-components is followed. A deeper one stops the planning, since its
        // keyframes would otherwise stay unshifted without notice.
        if (!sub->subComponents.empty()) {
            QV_LOG(QV_LOG_ERR,
                   "We don't support SubComponents of filter subComponent ! " << component.id.Str());
            throw std::runtime_error("We don't support SubComponents of filter subComponent");
        }
    }
}

void shiftTrackItemKeyframes(const ProjectInfosXML& index, const ClipTrackItemXMLInfos& item,
                             const std::shared_ptr<SetTrackItemInfosAction>& action, double shift,
                             FixProject& fix) {
    const auto chain = validRef(index, item.components, true);
    if (!chain)
        return;
    // One set for each track item, so that an action met through several parameters takes this
    // item's shift once.
    std::set<const PrProjAction*> shifted;
    for (const auto& componentRef : chain->components)
        if (const auto component = componentRef.lock())
            shiftComponentTree(index, *component, action, shift, shifted, fix);
}

bool inOutPointsDiffer(const ClipXMLInfos& clip, const SetTrackItemInfosAction& action) {
    return action.setInOutPoints &&
           (clip.InPoint != action.trackItemInPoint || clip.OutPoint != action.trackItemOutPoint);
}

// The shift is later subtracted from the keyframe times. Moving the in point from 100 to 40 gives
// 60, and a keyframe at 150 goes to 90; for a clip played backwards it is -60, and the keyframe
// goes to 210.
double inPointShift(const ClipXMLInfos& clip, const SetTrackItemInfosAction& action) {
    const double shift = static_cast<double>(clip.InPoint) - static_cast<double>(action.trackItemInPoint);
    return clip.PlayBackwards ? -shift : shift;
}

void planTrackItem(const ProjectInfosXML& index, const ClipTrackItemXMLInfos& item,
                   const std::shared_ptr<SetTrackItemInfosAction>& action, FixProject& fix) {
    const auto subClip = validRef(index, item.subClip, true);
    const auto clip = subClip ? validRef(index, subClip->clip, true) : nullptr;
    if (!clip)
        return;
    auto& ids = fix.idToAction[setTrackItemInfos];
    // Registering the action here also covers its adjustment layer and gain, so the tests below
    // are not needed. If only the out point differs, the shift is 0.
    if (inOutPointsDiffer(*clip, *action)) {
        ids[clip->id] = action;
        shiftTrackItemKeyframes(index, item, action, inPointShift(*clip, *action), fix);
        return;
    }
    if ((action->setAdjustmentLayer && !clip->AdjustmentLayer) || action->audioGain != "")
        ids[clip->id] = action;
    else
        action->success = true;
}

} // namespace

void addComponentKeyframeShifts(const FilterComponentXMLInfos& component,
                                const std::shared_ptr<SetTrackItemInfosAction>& action, double shift,
                                std::set<const PrProjAction*>& shifted, FixProject& fix) {
    auto& ids = fix.idToAction[fixKeyFrames_trackItem];
    for (const auto& paramRef : component.params) {
        const auto param = paramRef.lock();
        if (!param || param->Keyframes == "" ||
            prprojXMLTools::getKeyframesTimesFromStr(param->Keyframes).empty())
            continue;
        // A new action starts with the shift; an existing one has it added on first sight. An
        // action at 10 that covers two parameters goes to 70 with a shift of 60 at the first and
        // stays at 70 at the second.
        const auto existing = ids.find(param->id);
        if (existing == ids.end())
            shifted.insert((ids[param->id] = makeShiftAction(*action, shift, fix)).get());
        else if (shifted.insert(existing->second.get()).second)
            static_cast<KeyframesFixAction&>(*existing->second).ticksShift += shift;
    }
}

QvResult getTrackItemInfosToSet(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    // The cast of `record` relies on this kind holding track items only.
    for (const auto& [record, action] : fix.tagToAction[setTrackItemInfos])
        planTrackItem(*index, static_cast<const ClipTrackItemXMLInfos&>(*record),
                      std::static_pointer_cast<SetTrackItemInfosAction>(action), fix);
    return QvResult::success();
}
