#include "PrProjXML/Fix/FixMarkersPlanner.h"

#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"

namespace {

void registerClipMarkers(const ProjectInfosXML& index, const ClipXMLInfos& clip,
                         const std::shared_ptr<PrProjAction>& action, FixProject& fix) {
    if (!index.isRefValid(clip.markers, true))
        return;
    for (const auto& markerRef : clip.markers.lock()->markers)
        if (index.isRefValid(markerRef, true))
            fix.idToAction[fixMarkers_projectItem][markerRef.lock()->id] = action;
}

} // namespace

QvResult getMarkersToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[fixMarkers_projectItem]) {
        const auto& item = static_cast<const ClipProjectItemXMLInfos&>(*record);
        if (!index->isRefValid(item.masterClip, true))
            continue;
        for (const auto& clipRef : item.masterClip.lock()->clips)
            if (index->isRefValid(clipRef, true))
                registerClipMarkers(*index, *clipRef.lock(), action, fix);
    }
    return QvResult::success();
}
