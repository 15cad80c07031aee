/*
 * Walks from each clip project item bound to a marker action through its master clip, that clip's
 * list of clips and their marker lists, and files each marker's id with the action in
 * `fix.idToAction`. The bindings in `fix.tagToAction` must exist beforehand. A reference that does
 * not resolve ends only its own branch.
 */
#include "PrProjXML/Fix/FixMarkersPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"

namespace {

using prprojXMLAnalysis::validRef;

void registerClipMarkers(const ProjectInfosXML& index, const ClipXMLInfos& clip,
                         const std::shared_ptr<PrProjAction>& action, FixProject& fix) {
    const auto markers = validRef(index, clip.markers, true);
    if (!markers)
        return;
    // A marker reached twice, for example through two clips that share a marker list, keeps one
    // entry, and the later action replaces the earlier.
    for (const auto& markerRef : markers->markers)
        if (const auto marker = validRef(index, markerRef, true))
            fix.idToAction[fixMarkers_projectItem][marker->id] = action;
}

} // namespace

QvResult getMarkersToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[fixMarkers_projectItem]) {
        const auto& item = static_cast<const ClipProjectItemXMLInfos&>(*record);
        const auto masterClip = validRef(*index, item.masterClip, true);
        if (!masterClip)
            continue;
        for (const auto& clipRef : masterClip->clips)
            if (const auto clip = validRef(*index, clipRef, true))
                registerClipMarkers(*index, *clip, action, fix);
    }
    return QvResult::success();
}
