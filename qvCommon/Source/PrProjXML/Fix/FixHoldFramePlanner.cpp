/*
 * Follows each track item bound to a hold-frame action to its subclip and on to that subclip's
 * clip, then files the action under the clip's id in `fix.idToAction`. It reads `fix.tagToAction`,
 * so preprocessXmlInfosToActions has to run before it. A broken link is logged and skips only that
 * item.
 */
#include "PrProjXML/Fix/FixHoldFramePlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "Utils/qvLogging.h"

QvResult getHoldFrameToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[fixHoldFrame_trackItem]) {
        const auto& item = static_cast<const ClipTrackItemXMLInfos&>(*record);
        const auto subClip = prprojXMLAnalysis::validRef(*index, item.subClip, true);
        if (!subClip) {
            QV_LOG(QV_LOG_ERR, "Impossible to find Subclip from ClipTrackItem for fixing Hold Frame ! "
                               "ClipTrackItem ObjectID : "
                                   << item.id.Str());
            continue;
        }
        const auto clip = prprojXMLAnalysis::validRef(*index, subClip->clip, true);
        if (!clip) {
            QV_LOG(QV_LOG_ERR, "Impossible to find Clip from Subclip for fixing Hold Frame ! "
                               "ClipTrackItem ObjectID : "
                                   << item.id.Str());
            continue;
        }
        // Track items whose subclips share a clip write to the same entry, so the one visited last
        // decides the action.
        fix.idToAction[fixHoldFrame_trackItem][clip->id] = action;
    }
    return QvResult::success();
}
