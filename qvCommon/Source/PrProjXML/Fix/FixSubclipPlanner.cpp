/*
 * Finds the media and sequence sources whose subclip boundaries must be edited. For each project
 * record bound to an action in tagToAction, it collects the sources behind the clip and stores the
 * ids of the matching ones in idToAction under the same kind. tagToAction must therefore be filled
 * first; if it is empty for the kind, nothing is registered.
 */
#include "PrProjXML/Fix/FixSubclipPlanner.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/ProjectItemMediaSources.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"

#include <vector>

namespace {

template <typename Source>
bool takesPart(const Source& source, bool hard) {
    // A boundary of -1 is unset, and one set boundary is enough. Start 500 with end -1 counts,
    // while -1 on both sides does not. Comparing the hardness then gives a source to at most one
    // of the two kinds.
    const bool bounded = source.startBoundary != -1 || source.endBoundary != -1;
    return bounded && source.boundariesAreHard == hard;
}

const qvUtf8String& inputFileOf(const PrProjAction& action, PRPROJ_ACTION_ID kind) {
    if (kind == fixHardSubclip)
        return static_cast<const HardSubClipFixAction&>(action).inputFile;
    return static_cast<const SubClipFixAction&>(action).inputFile;
}

bool showsInputFile(const ProjectInfosXML& index, const MediaSourceXMLInfos& source,
                    const qvUtf8String& inputFile) {
    const auto medium = prprojXMLAnalysis::validRef(index, source.media, true);
    // The comparison is exact, so inputFile must already be in normalised form. A source without a
    // valid medium does not match.
    return medium && prprojXMLTools::normalisedMediaPath(medium->filePath) == inputFile;
}

void planItem(const std::shared_ptr<ProjectInfosXML>& index, const std::shared_ptr<TagXMLInfos>& record,
              const std::shared_ptr<PrProjAction>& action, PRPROJ_ACTION_ID kind, FixProject& fix) {
    std::vector<std::shared_ptr<MediaSourceXMLInfos>> mediaSources;
    std::vector<std::shared_ptr<SequenceSourceXMLInfos>> sequenceSources;
    // The cast is unchecked, so records bound under the subclip kinds must be clip project items.
    getMediaSourceFromProjectItem(index, std::static_pointer_cast<ClipProjectItemXMLInfos>(record),
                                  mediaSources, sequenceSources);
    const bool hard = kind == fixHardSubclip;
    auto& ids = fix.idToAction[kind];
    for (const auto& source : mediaSources)
        if (takesPart(*source, hard) && showsInputFile(*index, *source, inputFileOf(*action, kind)))
            ids[source->id] = action;
    // No path test here: a sequence source has no media file to compare. If two records lead to
    // the same source, the later one replaces the action.
    for (const auto& source : sequenceSources)
        if (takesPart(*source, hard))
            ids[source->id] = action;
}

QvResult planKind(const std::shared_ptr<ProjectInfosXML>& index, FixProject& fix, PRPROJ_ACTION_ID kind) {
    for (const auto& [record, action] : fix.tagToAction[kind])
        planItem(index, record, action, kind, fix);
    return QvResult::success();
}

} // namespace

QvResult getSubclipToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    return planKind(index, fix, fixSubclip);
}

QvResult getHardSubclipToFix(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    return planKind(index, fix, fixHardSubclip);
}
