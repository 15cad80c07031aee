#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"

#include "FileSystem/qvFileSystem.h"
#include "PrProjXML/File/processPrProjXMLFile.h"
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

#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

namespace {

QvResult readProject(std::ifstream& input, float totalSize, const std::shared_ptr<ProjectInfosXML>& project) {
    std::vector<XML_TAG_PROCESSED> processors;
    prprojXMLGetProjectInfos::addAllTagProcessorsToList(project, processors);
    std::ofstream noOutput;
    ProgressLinePrinter printer(std::cout);
    return processPrProjXMLFile(input, totalSize, noOutput, processors,
                                [&printer](float progress) { printer.printProgress(progress); });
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
    std::ifstream input;
    qvFileSystem::getStream(input, xmlPath);
    if (!input.is_open()) {
        // Analysing nothing would look like an empty project to the panel.
        const qvUtf8String message = "Impossible to open XML file : " + xmlPath;
        QV_LOG(QV_LOG_ERR, message);
        return QvResult::error(message.Str());
    }
    const float totalSize = inputSizeForProgress(input);
    QV_LOG(QV_LOG_INFO, "XML is now opened");

    auto project = std::make_shared<ProjectInfosXML>();
    project->fillPrProIDs = infos.options.fillPrProIDs;
    const QvResult result = readProject(input, totalSize, project);
    if (g_logger.isLoggingActivated(QV_LOG_TRACE))
        project->log();
    input.close();

    // Building logs its own irregularities; they do not stop the analysis.
    project->fillProjectInfos(infos);
    if (!result.isError)
        infos.postProcessFunction();
    return result;
}

} // namespace prprojXMLGetProjectInfos
