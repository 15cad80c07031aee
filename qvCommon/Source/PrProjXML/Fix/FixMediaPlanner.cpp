/*
 * Translates the replacement actions bound to records into ids whose path has to be rewritten,
 * stored in `fix.idToAction`. Media and file project items are registered by their own id, while a
 * clip project item is first resolved to its media sources and then to their media. The bindings
 * in `fix.tagToAction` must be filled first.
 */
#include "PrProjXML/Fix/FixMediaPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/ProjectItemMediaSources.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"

#include <vector>

namespace {

void planClipProjectItem(const std::shared_ptr<ProjectInfosXML>& index,
                         const std::shared_ptr<ClipProjectItemXMLInfos>& item,
                         const std::shared_ptr<PrProjAction>& action, FixProject& fix) {
    std::vector<std::shared_ptr<MediaSourceXMLInfos>> mediaSources;
    std::vector<std::shared_ptr<SequenceSourceXMLInfos>> sequenceSources;
    getMediaSourceFromProjectItem(index, item, mediaSources, sequenceSources);
    auto& replacement = static_cast<ReplaceAction&>(*action);
    for (const auto& source : mediaSources) {
        const auto medium = prprojXMLAnalysis::validRef(*index, source->media, true);
        if (!medium)
            continue;
        const qvUtf8String path = prprojXMLTools::normalisedMediaPath(medium->filePath);
        // Only media still showing the input path are registered. One already at the output path
        // needs no rewrite, so the action counts as done; any other path is left alone.
        if (path == replacement.inputFile)
            fix.idToAction[replaceMediaPath][medium->id] = action;
        else if (path == replacement.outputFile)
            action->success = true;
    }
}

} // namespace

QvResult getMediaToReplace(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    for (const auto& [record, action] : fix.tagToAction[replaceMediaPath]) {
        // Here the bound record itself carries the path, so no media source has to be looked up.
        if (action->itemType == itemType_noProjectItem || action->isFileProjectItem)
            fix.idToAction[replaceMediaPath][record->id] = action;
        else
            planClipProjectItem(index, std::static_pointer_cast<ClipProjectItemXMLInfos>(record), action,
                                fix);
    }
    return QvResult::success();
}
