/*
 * Drives the whole rewrite around one project index and one FixProject. Collectors fill the index
 * during the first pass, planFixes turns the requested actions into element ids stored in the
 * FixProject, and the fix processors use those ids while the second pass writes the output. Each
 * stage needs the complete result of the one before, so an error returns at once and the later
 * stages do not run. The output is committed only after both passes succeeded.
 */
#include "PrProjXML/Fix/replaceMediaAndFixPrProjXML.h"

#include "PrProjXML/File/processPrProjXMLFile.h"
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"
#include "PrProjXML/File/prprojXMLGrowingFileWriter.h"
#include "PrProjXML/File/prprojXMLPassProgress.h"
#include "PrProjXML/Fix/FixActionMapping.h"
#include "PrProjXML/Fix/FixHoldFramePlanner.h"
#include "PrProjXML/Fix/FixKeyframesPlanner.h"
#include "PrProjXML/Fix/FixMarkersPlanner.h"
#include "PrProjXML/Fix/FixMediaPlanner.h"
#include "PrProjXML/Fix/FixProcessorList.h"
#include "PrProjXML/Fix/FixSubclipPlanner.h"
#include "PrProjXML/Fix/FixTrackItemInfosPlanner.h"
#include "PrProjXML/Fix/FixTrackOrderPlanner.h"
#include "PrProjXML/Fix/UnMerge.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ProjectItemInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SourceInfos.h"
#include "Utils/ProgressLinePrinter.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvKeptUntilExit.h"

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

using Planner = QvResult (*)(std::shared_ptr<ProjectInfosXML>, FixProject&);

// The rewrite's lines name its public entry, whichever helper writes them.
constexpr QvLogSite kLog(__FILE__, "replaceMediaAndFixPrProjXML");

// Only the element kinds that the mapping and the planners read.
std::vector<XML_TAG_PROCESSED> buildCollectorList(const std::shared_ptr<ProjectInfosXML>& project) {
    // Each reader is given the same index, so links between different element kinds can be
    // resolved once the pass is over. A planner that needs another kind needs its row here as
    // well.
    std::vector<XML_TAG_PROCESSED> list;
    using namespace prprojXML;
    list.push_back(getMediaInfos(project, kMediaRow));
    addAllComponentInfosToList(project, list);
    for (const int row : {kMasterClipRow, kSubClipRow, kVideoClipRow, kAudioClipRow, kDataClipRow})
        list.push_back(getClipInfos(project, row));
    for (const int row : {kClipProjectItemRow, kFileProjectItemRow})
        list.push_back(getProjectItemInfos(project, row));
    addAllMarkersInfosToList(project, list);
    for (const int row :
         {kSequenceRow, kVideoTrackGroupRow, kAudioTrackGroupRow, kVideoClipTrackRow, kAudioClipTrackRow,
          kVideoClipTrackItemRow, kAudioClipTrackItemRow, kAudioMixTrackRow})
        list.push_back(getSequenceInfos(project, row));
    addAllSourceInfosToList(project, list);
    return list;
}

// The overall progress of the two passes: the first covers 0 to 0.5, the second 0.5 to 1.
void printFixProgress(ProgressLinePrinter& printer, float offset, float fraction) {
    // Halfway through the first pass this prints 0.5 * 0.5 + 0 = 0.25, halfway through the second
    // 0.5 * 0.5 + 0.5 = 0.75.
    printer.printProgress(0.5f * fraction + offset);
}

// The planners that run, in order; each decides from the kinds read from the fix-action file.
std::vector<Planner> plannersFor(const FixProject& fix) {
    std::vector<Planner> planners;
    // Planners are appended in call order, and planFixes runs them in that order.
    const auto addWhen = [&planners](bool condition, Planner planner) {
        if (condition)
            planners.push_back(planner);
    };
    addWhen(fix.isAnyKindPresent({replaceMediaPath}), getMediaToReplace);
    addWhen(fix.isAnyKindPresent({fixSubclip}), getSubclipToFix);
    addWhen(fix.isAnyKindPresent({fixHardSubclip}), getHardSubclipToFix);
    addWhen(fix.isAnyKindPresent({fixKeyFrames_projectItem, fixKeyFrames_trackItem}), getKeyFramesToFix);
    addWhen(fix.isAnyKindPresent({fixMarkers_projectItem}), getMarkersToFix);
    addWhen(fix.isAnyKindPresent({fixHoldFrame_trackItem}), getHoldFrameToFix);
    // Asks isUnMerging instead of testing the unMergeClips kind, whose flag may only be set later,
    // when the global request is expanded.
    addWhen(fix.isUnMerging(), UnMerge_fillActions);
    addWhen(fix.isAnyKindPresent({setTrackItemInfos}), getTrackItemInfosToSet);
    addWhen(fix.isAnyKindPresent({setSeqTrackOrder}), getSeqTrackOrderToFix);
    return planners;
}

// Turns the actions into XML ids to edit; the first planner that fails ends the rewrite.
QvResult planFixes(const std::shared_ptr<ProjectInfosXML>& project, FixProject& fix) {
    // Which planners run is decided before the un-merge expansion adds actions of its own.
    const std::vector<Planner> planners = plannersFor(fix);
    // The order matters: the expansion needs the filled index, the mapping has to see the actions
    // the expansion adds, and the planners read the bindings the mapping makes.
    project->generateMergedClipsSpecialInfos();
    // The result can be dropped because the expansion returns success on each of its paths.
    UnMerge_fromGlobalToIndividualActions(project, fix);
    preprocessXmlInfosToActions(project, fix);
    for (const Planner planner : planners) {
        const QvResult planned = planner(project, fix);
        if (planned.isError)
            return planned;
    }
    return QvResult::success();
}

// One pass from the start of `xml`, reporting its share of the XML through `printer` from `offset` on.
QvResult runPass(const prprojXMLGrowingFile& xml, std::ostream* output,
                 std::vector<XML_TAG_PROCESSED>& processors, ProgressLinePrinter& printer, float offset) {
    // Each pass makes its own reader and stream, so the second starts again at the first byte,
    // whatever state the first one ended in.
    prprojXMLGrowingFileReader reader(xml);
    std::istream input(&reader);
    // The callback holds the printer by reference and the offset by value; the fraction is
    // supplied on each call.
    prprojXMLPassProgress progress(xml, std::bind_front(printFixProgress, std::ref(printer), offset));
    // Passed by reference so that the processing reports to the same progress object that wraps
    // the run, not to a copy.
    return progress.run([&] { return processPrProjXMLFile(input, output, processors, std::ref(progress)); });
}

QvResult runPasses(const prprojXMLGrowingFile& input, prprojXMLGrowingFileWriter& output, FixProject& fix) {
    auto project = std::make_shared<ProjectInfosXML>();
    // Set before the first pass, because the readers consult it while they fill the index.
    project->fillPrProIDs = true;
    std::vector<XML_TAG_PROCESSED> collectors = buildCollectorList(project);
    // Built while the index is still empty and nothing is planned, so a fix processor must look up
    // its data when a line arrives, as the un-merge callbacks do.
    std::vector<XML_TAG_PROCESSED> fixers = buildFixProcessorList(project, fix);
    ProgressLinePrinter printer(std::cout);

    // The null output makes this a read-only pass: it fills the index and writes nothing.
    const QvResult collected = runPass(input, nullptr, collectors, printer, 0.0f);
    if (collected.isError)
        return collected;
    const QvResult planned = planFixes(project, fix);
    if (planned.isError)
        return planned;
    // The stream only borrows the writer as its buffer; committing is left to the caller, which
    // owns the writer.
    std::ostream rewritten(&output);
    const QvResult result = runPass(input, &rewritten, fixers, printer, 0.5f);
    // The index is not read after the second pass: the end of the process frees it faster than a
    // teardown.
    qvKeptUntilExit::keep(project);
    return result;
}

} // namespace

QvResult replaceMediaAndFixPrProjXML(const qvUtf8String& inXml, const qvUtf8String& outXml,
                                     prprojXMLGrowingFile& written, FixProject& fix) {
    QV_LOG(QV_LOG_INFO, "Opening XML ..");
    // Stays alive until the overload below returns, as both passes read from it by reference.
    prprojXMLGrowingFile input;
    if (!input.openComplete(inXml))
        return kLog.error("Impossible to open in XML Stream");
    return replaceMediaAndFixPrProjXML(input, outXml, written, fix);
}

QvResult replaceMediaAndFixPrProjXML(const prprojXMLGrowingFile& inXml, const qvUtf8String& outXml,
                                     prprojXMLGrowingFile& written, FixProject& fix) {
    // Opened before the first pass, so an output that cannot be created fails early, without
    // reading the XML.
    prprojXMLGrowingFileWriter output(outXml, written);
    if (!output.isOpen())
        return kLog.error("Impossible to open out XML Stream");
    const QvResult result = runPasses(inXml, output, fix);
    // Returns without a commit, so a partly written output is not reported as complete.
    if (result.isError)
        return result;
    // A failed commit turns an otherwise successful rewrite into an error, so the result must not
    // be returned before it.
    if (!output.commit())
        return kLog.error("Impossible to write out XML Stream");
    return result;
}
