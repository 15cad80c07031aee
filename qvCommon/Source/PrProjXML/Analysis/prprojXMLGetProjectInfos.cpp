/*
 * Runs the whole analysis of one project: a single streamed pass fills a ProjectInfosXML index,
 * and that index is then turned into the caller's ProjectInfos. The path overload only opens the
 * file and hands it to the overload that also accepts a file still being written. The tag
 * processors and the build step share the index through one shared pointer, so the build must wait
 * until the pass has ended.
 */
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"

#include "PrProjXML/File/processPrProjXMLFile.h"
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"
#include "PrProjXML/File/prprojXMLPassProgress.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ProjectItemInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SourceInfos.h"
#include "Utils/ProgressLinePrinter.h"
#include "Utils/qvLogging.h"

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Declaration order matters: `input` reads through `reader`, and the progress callback holds
// `printer` by reference, so each must outlive the object declared after it that uses it. std::ref
// makes the pass report to the same `progress` object that runs it, not to a copy.
QvResult readProject(const prprojXMLGrowingFile& xml, const std::shared_ptr<ProjectInfosXML>& project) {
    std::vector<XML_TAG_PROCESSED> processors;
    prprojXMLGetProjectInfos::addAllTagProcessorsToList(project, processors);
    prprojXMLGrowingFileReader reader(xml);
    std::istream input(&reader);
    ProgressLinePrinter printer(std::cout);
    prprojXMLPassProgress progress(xml, [&printer](float share) { printer.printProgress(share); });
    return progress.run([&] { return processPrProjXMLFile(input, nullptr, processors, std::ref(progress)); });
}

} // namespace

namespace prprojXMLGetProjectInfos {

void addAllTagProcessorsToList(const std::shared_ptr<ProjectInfosXML>& project,
                               std::vector<XML_TAG_PROCESSED>& list) {
    prprojXML::addAllComponentInfosToList(project, list);
    prprojXML::addAllClipInfosToList(project, list);
    prprojXML::addAllMediaInfosToList(project, list);
    prprojXML::addAllProjectItemInfosToList(project, list);
    prprojXML::addAllSourceInfosToList(project, list);
    prprojXML::addAllSequenceInfosToList(project, list);
    prprojXML::addAllMarkersInfosToList(project, list);
}

QvResult fillJsonWithAllProjectInfos(const qvUtf8String& xmlPath, ProjectInfos& infos) {
    QV_LOG(QV_LOG_INFO, "Opening In XML Stream");
    prprojXMLGrowingFile xml;
    // Returning here, before any index exists, is what leaves `infos` untouched.
    if (!xml.openComplete(xmlPath)) {
        // Analysing nothing would look like an empty project to the panel.
        const qvUtf8String message = "Impossible to open XML file : " + xmlPath;
        QV_LOG(QV_LOG_ERR, message);
        return QvResult::error(message.Str());
    }
    QV_LOG(QV_LOG_INFO, "XML is now opened");
    return fillJsonWithAllProjectInfos(xml, infos);
}

QvResult fillJsonWithAllProjectInfos(const prprojXMLGrowingFile& xml, ProjectInfos& infos) {
    auto project = std::make_shared<ProjectInfosXML>();
    // Set before the pass, so the option is in place for both the tag processors and the build.
    project->fillPrProIDs = infos.options.fillPrProIDs;
    const QvResult result = readProject(xml, project);
    // A failed conversion leaves no project to analyse.
    if (xml.outcome().isError)
        return result;
    if (g_logger.isLoggingActivated(QV_LOG_TRACE))
        project->log();

    // Building logs its own irregularities; they do not stop the analysis.
    project->fillProjectInfos(infos);
    // When the writing succeeded but the pass itself returned an error, `infos` is still filled
    // from what was read; only the post-processing is skipped.
    if (!result.isError)
        infos.postProcessFunction();
    return result;
}

} // namespace prprojXMLGetProjectInfos
