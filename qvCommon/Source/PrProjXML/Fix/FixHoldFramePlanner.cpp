#include "PrProjXML/Fix/FixHoldFramePlanner.h"

#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "Utils/qvLogging.h"

QvResult getHoldFrameToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[fixHoldFrame_trackItem]) {
        const auto& item = static_cast<const ClipTrackItemXMLInfos&>(*record);
        if (!index->isRefValid(item.subClip, true)) {
            QV_LOG(QV_LOG_ERR, "Impossible to find Subclip from ClipTrackItem for fixing Hold Frame ! "
                               "ClipTrackItem ObjectID : "
                                   << item.id.Str());
            continue;
        }
        const auto clipRef = item.subClip.lock()->clip;
        if (!index->isRefValid(clipRef, true)) {
            QV_LOG(QV_LOG_ERR, "Impossible to find Clip from Subclip for fixing Hold Frame ! "
                               "ClipTrackItem ObjectID : "
                                   << item.id.Str());
            continue;
        }
        fix.idToAction[fixHoldFrame_trackItem][clipRef.lock()->id] = action;
    }
    return QvResult::success();
}
