#include "PrProjXML/Fix/FixKeyframesPlanner.h"

#include "PrProjXML/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/prprojXMLTools.h"
#include "Utils/qvLogging.h"

QvResult getKeyFramesToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    const auto registerChainKeyframes = [&](const ComponentChainXMLInfos& chain,
                                            const std::shared_ptr<PrProjAction>& action,
                                            PRPROJ_ACTION_ID kind) {
        for (const auto& componentRef : chain.components) {
            if (!index->isRefValid(componentRef, true))
                continue;
            for (const auto& paramRef : componentRef.lock()->params) {
                const auto param = paramRef.lock();
                if (!param || param->Keyframes == "")
                    continue;
                if (prprojXMLTools::getKeyframesTimesFromStr(param->Keyframes).empty())
                    QV_LOG(QV_LOG_ERR, "Keyframes are empty, weird !");
                else
                    fix.idToAction[kind][param->id] = action;
            }
        }
    };
    for (const auto& [record, action] : fix.tagToAction[fixKeyFrames_projectItem]) {
        const auto& item = static_cast<const ClipProjectItemXMLInfos&>(*record);
        if (!index->isRefValid(item.masterClip, true))
            continue;
        const auto masterClip = item.masterClip.lock();
        if (index->isRefValid(masterClip->videoComponentChain, true))
            registerChainKeyframes(*masterClip->videoComponentChain.lock(), action, fixKeyFrames_projectItem);
        for (const auto& chainRef : masterClip->audioComponentChains)
            if (index->isRefValid(chainRef, true))
                registerChainKeyframes(*chainRef.lock(), action, fixKeyFrames_projectItem);
    }
    for (const auto& [record, action] : fix.tagToAction[fixKeyFrames_trackItem]) {
        const auto& item = static_cast<const ClipTrackItemXMLInfos&>(*record);
        if (index->isRefValid(item.components, true))
            registerChainKeyframes(*item.components.lock(), action, fixKeyFrames_trackItem);
    }
    return QvResult::success();
}
