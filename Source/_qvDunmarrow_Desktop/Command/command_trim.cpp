#include "Command/command_trim.h"

#include "Command/SdkSession.h"
#include "Command/commandOutcome.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "FileSystem/qvStagedFiles.h"
#include "Platform/qvSignalCleanup.h"
#include "Special_Codecs/CameraClipFiles.h"
#include "Special_Codecs/SidecarParking.h"
#include "Trim/TrimProgress.h"
#include "Trim/trimUtils.h"
#include "Utils/QvLogSite.h"

#include <iostream>
#include <string>

namespace {

using namespace commandOutcome;

constexpr QvLogSite kLog(__FILE__, "command_trim");

// A trim reads the clip and the sidecar the SDK looks for beside it, and writes the clip under the name
// it really gets, with its sidecar when the input has one.
void addTrimOutputs(qvOutputClashCheck& check, const TrimAction& action) {
    const qvUtf8String trimmed =
        CameraClipFiles::trimmedClipOf(action.format, action.inputPath, action.outputPath);
    if (action.format == KX_MEDIA_FORMAT_R3D)
        check.addOutput("trimmed clip of output_file", trimmed);
    else
        check.addOutput("output_file", action.outputPath);
    const qvUtf8String sidecar = CameraClipFiles::sidecarOf(action.format, action.inputPath);
    if (!sidecar.Empty() && qvFileSystem::doesFilepathExist(sidecar))
        check.addOutput("sidecar of output_file", CameraClipFiles::trimmedSidecarOf(action.format, trimmed));
}

qvUtf8String outputClash(const qvUtf8String& actionFile, const qvUtf8String& resultFile,
                         const TrimActionList& actions) {
    qvOutputClashCheck check;
    check.addInput("ACTIONS", actionFile);
    for (const std::shared_ptr<TrimAction>& action : *actions) {
        check.addInput("input_file", action->inputPath);
        check.addInput("sidecar of input_file",
                       CameraClipFiles::sidecarOf(action->format, action->inputPath));
    }
    check.addOutput("RESULT", resultFile);
    for (const std::shared_ptr<TrimAction>& action : *actions)
        addTrimOutputs(check, *action);
    return check.firstClash();
}

// Before anything is trimmed: the sidecars that killed runs left parked go back beside their clips, and
// what they left in the folders this run writes to is taken out, with the writability probes they left
// beside the clips.
void removeLeftovers(const qvUtf8String& resultFile, const TrimActionList& actions) {
    std::vector<qvUtf8String> clips;
    std::vector<qvUtf8String> written = {qvFileSystem::getAbsolutePath(resultFile)};
    for (const std::shared_ptr<TrimAction>& action : *actions) {
        clips.push_back(action->inputPath);
        written.push_back(qvFileSystem::getAbsolutePath(action->outputPath));
    }
    SidecarParking::restoreLeftoversBeside(clips);
    qvStagedFiles::removeLeftoversBeside(written);
    qvLeftoverFiles::removeBeside(written, qvLeftoverFiles::kWritePrefix);
    qvLeftoverFiles::removeBeside(clips, qvLeftoverFiles::kWritePrefix);
}

std::string writeFailure(QV_JSON_ERR code) {
    return "Error while writing Json Output : " + QV_JSON::getJsonErrMsg(code).Str();
}

// The result file is written last: a folder that cannot take it, or a device or FIFO in its place, is
// found before any clip is trimmed.
bool resultCanBeWritten(const qvUtf8String& resultFile) {
    const qvUtf8String path = qvFileSystem::getAbsolutePath(resultFile);
    return !qvFileSystem::isFolderPath(path) && !qvFileSystem::isExistingSpecialFile(path) &&
           qvFileSystem::isFolderWritable(qvFileSystem::getParentFolder(path));
}

} // namespace

int command_trim(const std::vector<qvUtf8String>& args) {
    // Before the SDKs start their threads: a signal then puts parked sidecars back and removes staged files.
    qvSignalCleanup::install();
    if (args.size() < 3) {
        return refuse(kLog, "Impossible to call command_trimR3D with less than 2 parameters",
                      kTooFewArguments);
    }
    size_t first = 1;
    if (args[1] == "-logLevel") {
        if (args.size() < 5) {
            kLog.log(QV_LOG_ERR,
                     "Impossible to call command_trimR3D with less than 4 parameters when logLevel inside");
            writeRefusal(
                "Impossible to call command_trimR3D with less than 4 parameters  when logLevel inside");
            return kTooFewArguments;
        }
        first = 3;
    }
    const qvUtf8String& actionFile = args[first];
    const qvUtf8String& resultFile = args[first + 1];

    const TrimActionList actions = std::make_shared<std::vector<std::shared_ptr<TrimAction>>>();
    std::vector<KX_MEDIA_FORMAT> formats;
    const QvResult read = readJSONTrimCommand(actionFile, actions, formats);
    if (read.isError)
        return refuse(kLog, read.messageText(), kUnreadableInput);
    const qvUtf8String clash = outputClash(actionFile, resultFile, actions);
    if (!clash.Str().empty())
        return refuse(kLog, clash.Str(), kOutputNamesInput);
    removeLeftovers(resultFile, actions);
    if (!resultCanBeWritten(resultFile))
        return refuse(kLog, writeFailure(QV_JSON_ERROR_WRITING), kResultNotWritten);
    g_trimProgress = std::make_unique<TrimProgress>(actions, std::cout);

    SdkSession sdks(kLog);
    if (!sdks.start(formats))
        return kSdkNotStarted;
    // The R3D SDK names its clips' RMDs: once it runs, the check counts them too.
    const qvUtf8String sidecarClash = outputClash(actionFile, resultFile, actions);
    if (!sidecarClash.Str().empty())
        return refuse(kLog, sidecarClash.Str(), kOutputNamesInput);
    QV_JSON result;
    result.initEmptyJSON(false);
    for (uint64_t i = 0; i < actions->size(); ++i)
        trim_and_fillJsonOutput(i, (*actions)[i], result);
    kLog.log(QV_LOG_INFO, "Writing JSON Output");
    const QV_JSON_ERR written = result.writeJSONFile(resultFile);
    const std::string failure = writeFailure(written);
    if (written != QV_JSON_NO_ERROR)
        kLog.log(QV_LOG_ERR, failure);
    else
        kLog.log(QV_LOG_INFO, "Json Output exported with success");
    sdks.release();
    if (written != QV_JSON_NO_ERROR) {
        writeRefusal(failure);
        return kResultNotWritten;
    }
    return 0;
}
