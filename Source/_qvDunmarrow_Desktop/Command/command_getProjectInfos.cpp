/*
 * Analyses a project as XML and writes what it finds to three JSON files that are published
 * together. analyseProject drives the run: it picks the mode, reads the options, refuses clashing
 * or special output paths, clears leftovers, runs the analysis and hands the filled ProjectInfos
 * to writeResultFiles. In the normal mode the XML is inflated from the project while the analysis
 * reads it; the test modes read a copy already in the cache. The options must be read before the
 * path checks, because they supply the paths and the id in the XML copy's name.
 */
#include "Command/command_getProjectInfos.h"

#include "Command/commandOutcome.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "FileSystem/qvStagedFiles.h"
#include "FileSystem/qvUtf8Path.h"
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLOptionsFile.h"
#include "PrProjXML/File/prprojXMLInflatingThread.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvKeptUntilExit.h"
#include "dmUtils.h"
#include "qvConfig/QvConfig.h"

#include <clocale>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace commandOutcome;

constexpr int kInputUnavailable = 1;
// Also returned for too few arguments, a special output path and unwritten results, not just for a
// failed analysis.
constexpr int kAnalysisFailed = 2;
constexpr int kOptionsUnreadable = 3;

enum class Mode { normal, test, test2 };

// Every line names the handler, whichever step writes it.
constexpr QvLogSite kLog(__FILE__, "command_getProjectInfos");

// For errors handed back by a step or thrown: the log line gets a prefix, while writeRefusal
// receives the bare text.
void reportReturnedError(const std::string& text) {
    kLog.log(QV_LOG_ERR, "Returning Error ", text);
    writeRefusal(text);
}

// A third argument other than the two test names selects the normal mode, just like a missing one.
Mode modeOf(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3)
        return Mode::normal;
    if (args[2] == "test")
        return Mode::test;
    return args[2] == "test2" ? Mode::test2 : Mode::normal;
}

// The test modes ignore the path given on the command line and take a fixed name in the cache
// folder.
qvUtf8String optionsPathFor(Mode mode, const qvUtf8String& argument, const qvUtf8String& cacheFolder) {
    switch (mode) {
    case Mode::test:
        return qvUtf8Path::Join(cacheFolder, "projectInfos_Options.json");
    case Mode::test2:
        return qvUtf8Path::Join(cacheFolder, "projectInfos_Options_ForControl.json");
    default:
        return argument;
    }
}

// The id comes from the panel's options file: it must not lead the file out of the cache folder.
qvUtf8String temporaryXMLPath(const qvUtf8String& cacheFolder, const qvUtf8String& commandID) {
    // Within the cache folder the name depends on commandID alone, so a test run finds an earlier
    // run's XML only if its options carry an id that gives the same name.
    return qvUtf8Path::Join(
        cacheFolder, "prprojXMLTemp_" + qvFileSystem::sanitizeFileOrFolderNameForWindows(commandID) + ".xml");
}

// The project's XML copy in the cache is written in the normal mode and read in the test modes.
qvUtf8String outputClash(Mode mode, const qvUtf8String& optionsPath, const ProjectInfosOptions& options,
                         const qvUtf8String& xmlPath) {
    qvOutputClashCheck check;
    check.addInput("options file", optionsPath);
    if (mode == Mode::normal) {
        check.addInput("projectPath", options.projectPath);
        check.addOutput("XML copy", xmlPath);
    } else {
        check.addInput("XML copy", xmlPath);
    }
    check.addOutput("projectInfosResultPath", options.projectInfosResultPath);
    check.addOutput("binInfosResultPath", options.binInfosResultPath);
    check.addOutput("sequenceTreeInfosResultPath", options.sequenceTreeInfosResultPath);
    return check.firstClash();
}

void activateCommandLogFile() {
    g_logger.activateFileLogging(QV_LOG_INFO, "Dunmarrow_getProjectInfos.log", QV_APP_ENUM(QV_APP_DESKTOP),
                                 g_config.productVersion, dmUtils::getFilesOrFolderToAddInLogZip, true);
}

// fill adds its share to a fresh document, which is then written to path; writeResultFiles passes
// a staged path here, not the final one. On failure the same text goes to the log and, with a line
// break added, to writeRefusal.
bool writeResultFile(ProjectInfos& infos, const qvUtf8String& path,
                     const std::function<void(ProjectInfos&, QV_JSON&)>& fill, const char* failure,
                     const char* success) {
    QV_JSON json;
    json.initEmptyJSON(true);
    fill(infos, json);
    if (json.writeJSONFile(path) != QV_JSON_NO_ERROR) {
        kLog.log(QV_LOG_ERR, failure);
        writeRefusal(std::string(failure) + "\n");
        return false;
    }
    kLog.log(QV_LOG_INFO, success);
    return true;
}

// The three files are put in place together, so that a failure never leaves them mixed with an
// earlier run's.
bool writeResultFiles(ProjectInfos& infos) {
    const ProjectInfosOptions& options = infos.options;
    qvStagedFiles staged;
    const bool written =
        writeResultFile(
            infos, staged.stage(options.projectInfosResultPath),
            [](ProjectInfos& project, QV_JSON& json) {
                project.addMediaInfosToJSON(json);
                project.addSequenceInfosToJSON(json);
                project.addProjectItemInfosToJSON(json);
            },
            "Impossible to write JSON File", "JSON Saved with success") &&
        writeResultFile(
            infos, staged.stage(options.binInfosResultPath),
            [](ProjectInfos& project, QV_JSON& json) { project.addBinInfosToJSON(json); },
            "Impossible to write JSON Bin Infos File", "JSON Bin Infos Saved with success") &&
        writeResultFile(
            infos, staged.stage(options.sequenceTreeInfosResultPath),
            [](ProjectInfos& project, QV_JSON& json) { project.addSequenceTreeInfosToJSON(json); },
            "Impossible to write JSON Sequence Tree File", "JSON Sequence Tree Saved with success");
    // The && chain stops at the first file that fails, and leaving here skips publish, the step
    // that puts the staged files in place.
    if (!written)
        return false;
    const QvResult published = staged.publish();
    if (published.isError) {
        kLog.log(QV_LOG_ERR, published.messageText());
        writeRefusal(published.messageText() + "\n");
        return false;
    }
    return true;
}

// Temporary files of killed runs in the cache, and their temporary files and staging folders beside the
// results.
void removeLeftovers(const ProjectInfosOptions& options, const qvUtf8String& cacheFolder) {
    qvLeftoverFiles::removeInFolder(cacheFolder, qvLeftoverFiles::kWritePrefix);
    const std::vector<qvUtf8String> results = {options.projectInfosResultPath, options.binInfosResultPath,
                                               options.sequenceTreeInfosResultPath};
    qvStagedFiles::removeLeftoversBeside(results);
    qvLeftoverFiles::removeBeside(results, qvLeftoverFiles::kWritePrefix);
}

int analyseProject(const std::vector<qvUtf8String>& args) {
    // If this locale is not installed, setlocale returns null and leaves the current one in force;
    // the run goes on.
    std::setlocale(LC_ALL, "en_US.UTF-8");
    const Mode mode = modeOf(args);
    // Only the normal mode uses args[1] as the options path, so only there must it exist.
    if (mode == Mode::normal && !qvFileSystem::doesFilepathExist(args[1])) {
        return refuse(kLog, "JSON Option File Input does not exist", kInputUnavailable);
    }
    qvUtf8String cacheFolder;
    if (qvFileSystem::getOrCreateProductCacheFolder(cacheFolder).isError) {
        return refuse(kLog, "Impossible to get QV AppData Folder", kInputUnavailable);
    }
    // Shared ownership lets qvKeptUntilExit hold the model past this function; the early returns
    // below let it be freed normally.
    const auto analysis = std::make_shared<ProjectInfos>();
    ProjectInfos& infos = *analysis;
    const qvUtf8String optionsPath = optionsPathFor(mode, args[1], cacheFolder);
    const QvResult read = prprojXML::readJSONOptions(optionsPath, infos.options);
    if (read.isError) {
        return refuse(kLog, "Error happened while reading Json Options : " + read.messageText(),
                      kOptionsUnreadable);
    }
    const qvUtf8String xmlPath = temporaryXMLPath(cacheFolder, infos.options.commandID);
    // The result paths come from the options, so this check has to follow reading them, and it
    // must precede removeLeftovers, which deletes files beside those paths.
    const qvUtf8String clash = outputClash(mode, optionsPath, infos.options, xmlPath);
    if (!clash.Str().empty()) {
        return refuse(kLog, clash.Str(), kOutputNamesInput);
    }
    const std::string special =
        specialOutputRefusal({infos.options.projectInfosResultPath, infos.options.binInfosResultPath,
                              infos.options.sequenceTreeInfosResultPath});
    if (!special.empty())
        return refuse(kLog, special + "\n", kAnalysisFailed);
    if (infos.options.automaticTestMode)
        activateCommandLogFile();
    // Lifts a mute that an earlier setstate on std::cout may have left; in a failed state the
    // stream would drop whatever is printed from here on.
    std::cout.clear();
    removeLeftovers(infos.options, cacheFolder);

    QvResult analysed;
    if (mode == Mode::normal) {
        // The analysis reads the XML while it is being inflated; a failed conversion is the error.
        const prprojXMLInflatingThread inflating(infos.options.projectPath, xmlPath);
        analysed = prprojXMLGetProjectInfos::fillJsonWithAllProjectInfos(inflating.xml(), infos);
        // Asked before analysed is looked at: a conversion that breaks off can make the analysis
        // fail too, and then the conversion's error is the one to report, with 1 instead of 2.
        const QvResult converted = inflating.xml().outcome();
        if (converted.isError) {
            reportReturnedError(converted.messageText());
            return kInputUnavailable;
        }
        kLog.log(QV_LOG_INFO, "Convertion to XML Success");
    } else {
        // No inflating here: the XML left by an earlier run is read straight from its path.
        analysed = prprojXMLGetProjectInfos::fillJsonWithAllProjectInfos(xmlPath, infos);
    }
    if (analysed.isError) {
        reportReturnedError(analysed.messageText());
        return kAnalysisFailed;
    }
    kLog.log(QV_LOG_INFO, "Getting All Project infos without error");
    kLog.log(QV_LOG_INFO, "Let s fill the JSON now");
    const bool written = writeResultFiles(infos);
    // Nothing reads the records any more: the end of the process frees them faster than a teardown.
    qvKeptUntilExit::keep(analysis);
    return written ? 0 : kAnalysisFailed;
}

} // namespace

int command_getProjectInfos(const std::vector<qvUtf8String>& args) {
    if (args.size() < 2) {
        return refuse(kLog, "Impossible to call command_getProjectInfos with less than 2 parameters",
                      kAnalysisFailed);
    }
    // Turns exceptions derived from std::exception into exit code 2. The locals of analyseProject,
    // the inflating object included, are destroyed before the handler runs.
    try {
        return analyseProject(args);
    } catch (const std::exception& e) {
        // The model throws for malformed projects and its depth limits: an orderly failure for the panel.
        reportReturnedError(e.what());
        return kAnalysisFailed;
    }
}
