#include "Command/command_ffzintoTool.h"

#include "Command/commandOutcome.h"
#include "Command/dmFFzintoToolRequestFile.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "Utils/QvLogSite.h"
#include "fftrim/fftrim.h"

#include <string>
#include <vector>

namespace {

using namespace commandOutcome;

constexpr int kInputRefused = 123;
// The engine writes each trim and the responses in a folder of its own named this prefix + its process id +
// "-" + a random part, then renames them out; older versions wrote files of that name.
constexpr const char* kEngineTemporaryPrefix = ".fftrim-";

constexpr QvLogSite kCommandLog(__FILE__, "command_ffzintoTool");
constexpr QvLogSite kCheckLog(__FILE__, "checkFFzintoToolInput");

QvResult readRequestFile(const qvUtf8String& jsonPath, const qvUtf8String& responseArgument,
                         dmFFzintoToolRequestFile& file) {
    kCheckLog.log(QV_LOG_INFO, "Checking FFzinto Input");
    return file.read(jsonPath, responseArgument);
}

} // namespace

QvResult checkFFzintoToolInput(const qvUtf8String& jsonPath) {
    dmFFzintoToolRequestFile file;
    return readRequestFile(jsonPath, qvUtf8String(), file);
}

int command_ffzintoTool(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3) {
        return refuse(kCommandLog, "Impossible to call command_ffzintoTool with less than 2 parameters",
                      kTooFewArguments);
    }
    const qvUtf8String input = args[1];
    const qvUtf8String output = args[2];
    kCommandLog.log(QV_LOG_INFO, "Calling FFzintoTool with : ");
    kCommandLog.log(QV_LOG_INFO, "    - jsonInput : ", input);
    kCommandLog.log(QV_LOG_INFO, "    - jsonOutput : ", output);

    dmFFzintoToolRequestFile file;
    const QvResult checked = readRequestFile(input, output, file);
    if (checked.isError) {
        return refuse(kCommandLog, "FFzintoTool Checking Input returned error : " + checked.messageText(),
                      kInputRefused);
    }
    const qvUtf8String clash = file.firstClash();
    if (!clash.Str().empty()) {
        return refuse(kCommandLog, clash.Str(), kOutputNamesInput);
    }
    // Partial trims and responses that killed runs left beside the files the engine writes.
    qvLeftoverFiles::removeBeside(file.writtenFiles(), kEngineTemporaryPrefix,
                                  qvLeftoverFiles::Entries::FilesAndFolders);
    return fftrim(input.c_str(), output.c_str());
}
