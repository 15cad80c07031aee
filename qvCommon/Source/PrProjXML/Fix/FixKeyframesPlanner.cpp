/*
 * Finds the keyframed parameters reached from the items bound to keyframe actions and files each
 * parameter's id with its action in `fix.idToAction`. Clip project items go through their master
 * clip to its video and audio component chains, while track items lead straight to their own
 * chain; both then share one lambda. The bindings in `fix.tagToAction` must already be filled, and
 * a reference that does not resolve is skipped silently.
 */
#include "PrProjXML/Fix/FixKeyframesPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "Utils/qvLogging.h"

using prprojXMLAnalysis::validRef;

QvResult getKeyFramesToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    // The kind is passed in because project items and track items register in separate maps, so
    // one parameter may have an entry in each.
    const auto registerChainKeyframes = [&](const ComponentChainXMLInfos& chain,
                                            const std::shared_ptr<PrProjAction>& action,
                                            PRPROJ_ACTION_ID kind) {
        for (const auto& componentRef : chain.components) {
            const auto component = validRef(*index, componentRef, true);
            if (!component)
                continue;
            for (const auto& paramRef : component->params) {
                // A parameter is only locked, without the index check applied to the component; an
                // expired one, or one without keyframe text, is passed over.
                const auto param = paramRef.lock();
                if (!param || param->Keyframes == "")
                    continue;
                // Text that yields no times is logged and not registered, so only parameters with
                // at least one parsed time get an entry.
                if (prprojXMLTools::getKeyframesTimesFromStr(param->Keyframes).empty())
                    QV_LOG(QV_LOG_ERR, "Keyframes are empty, weird !");
                else
                    fix.idToAction[kind][param->id] = action;
            }
        }
    };
    for (const auto& [record, action] : fix.tagToAction[fixKeyFrames_projectItem]) {
        const auto& item = static_cast<const ClipProjectItemXMLInfos&>(*record);
        const auto masterClip = validRef(*index, item.masterClip, true);
        if (!masterClip)
            continue;
        if (const auto chain = validRef(*index, masterClip->videoComponentChain, true))
            registerChainKeyframes(*chain, action, fixKeyFrames_projectItem);
        for (const auto& chainRef : masterClip->audioComponentChains)
            if (const auto chain = validRef(*index, chainRef, true))
                registerChainKeyframes(*chain, action, fixKeyFrames_projectItem);
    }
    for (const auto& [record, action] : fix.tagToAction[fixKeyFrames_trackItem]) {
        const auto& item = static_cast<const ClipTrackItemXMLInfos&>(*record);
        if (const auto chain = validRef(*index, item.components, true))
            registerChainKeyframes(*chain, action, fixKeyFrames_trackItem);
    }
    return QvResult::success();
}
