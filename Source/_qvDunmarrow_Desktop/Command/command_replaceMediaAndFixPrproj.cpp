#include "Command/command_replaceMediaAndFixPrproj.h"

#include "Command/commandOutcome.h"
#include "FileSystem/qvFileLock.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "FileSystem/qvStagedFiles.h"
#include "FileSystem/qvUtf8Path.h"
#include "PrProjXML/File/prprojXMLDeflatingThread.h"
#include "PrProjXML/File/prprojXMLInflatingThread.h"
#include "PrProjXML/Fix/FixActionsReader.h"
#include "PrProjXML/Fix/FixProject.h"
#include "PrProjXML/Fix/FixResultWriter.h"
#include "PrProjXML/Fix/replaceMediaAndFixPrProjXML.h"
#include "Utils/QvLogSite.h"

#include <clocale>
#include <exception>
#include <iostream>

namespace {

const char* const kExtractedXmlName = "replaceMediaAndFixPrproj_xmlExtractedFile";
const char* const kCorrectedXmlName = "replaceMediaAndFixPrproj_xmlCorrected";
// Two runs at once would share the temporary files above.
const char* const kLockFileName = "replaceMediaAndFixPrproj.lock";
constexpr int kStepFailed = 1;
constexpr int kNotStarted = 2;

struct RewriteFiles {
    qvUtf8String inputProject;
    qvUtf8String outputProject;
    qvUtf8String actions;
    qvUtf8String result;
    qvUtf8String extractedXml;
    qvUtf8String correctedXml;
    bool testMode = false;
};

// Every line of the command names its public entry, whichever helper writes it.
constexpr QvLogSite kLog(__FILE__, "command_replaceMediaAndFixPrproj");

int fail(const qvUtf8String& message, int code) {
    return commandOutcome::refuse(kLog, message.Str(), code);
}

int failStep(const qvUtf8String& message) {
    kLog.log(QV_LOG_ERR, "Returning Error ", message);
    commandOutcome::writeRefusal(message.Str());
    return kStepFailed;
}

// The cache's XML copies count too: a project stored under their names would be removed unread.
qvUtf8String outputClash(const RewriteFiles& files) {
    qvOutputClashCheck check;
    check.addInput("IN", files.inputProject);
    check.addInput("ACTIONS", files.actions);
    if (files.testMode)
        check.addInput("XML copy", files.extractedXml);
    else
        check.addOutput("XML copy", files.extractedXml);
    check.addOutput("corrected XML copy", files.correctedXml);
    check.addOutput("OUT", files.outputProject);
    check.addOutput("RESULT", files.result);
    return check.firstClash();
}

bool removeOldFile(const qvUtf8String& path, const char* errorText, const char* doneText) {
    const QvResult removed = qvFileSystem::removeFileIfExists(path);
    if (removed.isError) {
        kLog.log(QV_LOG_ERR, errorText, removed.messageText());
        return false;
    }
    kLog.log(QV_LOG_INFO, doneText);
    return true;
}

// The project is rewritten while it is being inflated; a failed conversion is the error.
QvResult rewriteWhileInflating(const RewriteFiles& files, prprojXMLGrowingFile& corrected, FixProject& fix) {
    kLog.log(QV_LOG_INFO, "Converting PrProj to XML");
    const prprojXMLInflatingThread inflating(files.inputProject, files.extractedXml);
    kLog.log(QV_LOG_INFO, "replaceMediaAndFixPrProjXML");
    const QvResult rewritten =
        replaceMediaAndFixPrProjXML(inflating.xml(), files.correctedXml, corrected, fix);
    const QvResult converted = inflating.xml().outcome();
    return converted.isError ? converted : rewritten;
}

// The corrected XML is deflated into the output project as it is written.
QvResult rewriteProject(const RewriteFiles& files, const qvUtf8String& outputProject, FixProject& fix) {
    prprojXMLGrowingFile corrected;
    prprojXMLDeflatingThread deflating(corrected, outputProject);
    const QvResult status =
        files.testMode ? replaceMediaAndFixPrProjXML(files.extractedXml, files.correctedXml, corrected, fix)
                       : rewriteWhileInflating(files, corrected, fix);
    if (status.isError)
        return status;
    kLog.log(QV_LOG_INFO, "getAllMediaFilepathAndReplace returned without error.");
    kLog.log(QV_LOG_INFO, "Converting XML to Prproj");
    return deflating.outcome();
}

// Reading the actions through writing the outputs; the first failing step's result ends the run. The
// output project first, then the result that describes it; both appear only when both are complete.
QvResult rewrite(const RewriteFiles& files, FixProject& fix) {
    kLog.log(QV_LOG_INFO, "Reading Replace and Fix Json");
    QvResult status = readJSONReplaceAndFixActions(files.actions, fix);
    // Global actions are read inside a key, so no key means nothing at all to do.
    if (status.isError || fix.groupKeyToActions.empty())
        return status;
    qvStagedFiles staged;
    status = rewriteProject(files, staged.stage(files.outputProject), fix);
    if (status.isError)
        return status;
    kLog.log(QV_LOG_INFO, "writeJSONReplaceAndFixActions");
    status = writeJSONReplaceAndFixActions(staged.stage(files.result), fix);
    if (status.isError)
        return status;
    status = staged.publish();
    if (!status.isError)
        kLog.log(QV_LOG_INFO, "Process finished without error");
    return status;
}

// Temporary files of killed runs in the cache and beside the outputs, and their staging folders there.
void removeLeftovers(const RewriteFiles& files) {
    qvStagedFiles::removeLeftoversBeside({files.outputProject, files.result});
    qvLeftoverFiles::removeBeside({files.extractedXml, files.outputProject, files.result},
                                  qvLeftoverFiles::kWritePrefix);
}

// A failed run leaves no copy of the project in the cache; the test mode reads the extracted one again.
void removeCacheCopies(const RewriteFiles& files) {
    if (files.testMode)
        return;
    qvFileSystem::removeFileIfExists(files.extractedXml);
    qvFileSystem::removeFileIfExists(files.correctedXml);
}

int failRewrite(const RewriteFiles& files, const std::string& message) {
    removeCacheCopies(files);
    return failStep(message);
}

int runLocked(const RewriteFiles& files) {
    kLog.log(QV_LOG_INFO, "Processing PrProj at : ", files.inputProject);
    kLog.log(QV_LOG_INFO, "Temp XML will be placed at : ", files.extractedXml);
    kLog.log(QV_LOG_INFO, "Corrected XML will be write at : ", files.correctedXml);
    removeLeftovers(files);
    if (!files.testMode &&
        (!removeOldFile(files.extractedXml, "Removing existing XML path returned error ",
                        "XML path removed") ||
         !removeOldFile(files.correctedXml, "Removing existing corrected XML path returned error ",
                        "corrected XML path removed")))
        return kNotStarted;
    FixProject fix;
    try {
        const QvResult status = rewrite(files, fix);
        return status.isError ? failRewrite(files, status.messageText()) : 0;
    } catch (const std::exception& exception) {
        return failRewrite(files, exception.what());
    }
}

} // namespace

int command_replaceMediaAndFixPrproj(const std::vector<qvUtf8String>& args) {
    kLog.log(QV_LOG_INFO, "Processing replaceMediaAndFixPrproj");
    std::setlocale(LC_ALL, "en_US.UTF-8");
    if (args.size() < 5)
        return fail("Impossible to call command_replaceMediaAndFixPrproj with less than 5 parameters",
                    kNotStarted);
    RewriteFiles files{args[1], args[2], args[3], args[4], {}, {}, args.size() >= 6 && args[5] == "test"};
    if (!files.testMode && !qvFileSystem::doesFilepathExist(files.inputProject))
        return fail("Prproj File Input does not exist", kStepFailed);
    qvUtf8String cacheFolder;
    if (qvFileSystem::getOrCreateProductCacheFolder(cacheFolder).isError)
        return fail("Impossible to get QV AppData Folder", kStepFailed);
    files.extractedXml = qvUtf8Path::Join(cacheFolder, kExtractedXmlName);
    files.correctedXml = qvUtf8Path::Join(cacheFolder, kCorrectedXmlName);
    const qvUtf8String clash = outputClash(files);
    if (!clash.Str().empty())
        return fail(clash, commandOutcome::kOutputNamesInput);
    const std::string special = commandOutcome::specialOutputRefusal({files.outputProject, files.result});
    if (!special.empty())
        return failStep(special);

    qvFileLock lock(qvUtf8Path::Join(cacheFolder, kLockFileName));
    const QvResult locked = lock.lock();
    if (locked.isError)
        return failStep(locked.messageText());
    return runLocked(files);
}
