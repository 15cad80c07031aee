/*
 * Describes camera clips from a list in one JSON document, giving a clip its entry even when it
 * cannot be described. The list is read first, then the output is checked against the inputs,
 * parked sidecars are restored, the SDKs are started and the output is checked again, since the
 * sidecar names can change once an SDK runs. Only then are the clips described one after another
 * into the shared document, which is written at the end.
 */
#include "Command/command_getInfos.h"

#include "Command/SdkSession.h"
#include "Command/commandOutcome.h"
#include "FileSystem/qvOutputClashCheck.h"
#include "Special_Codecs/CameraClipFiles.h"
#include "Special_Codecs/SidecarParking.h"
#include "Special_Codecs/brawInfos.h"
#include "Special_Codecs/r3dInfos.h"
#include "Utils/ProgressLinePrinter.h"
#include "Utils/QvLogSite.h"

#include <iostream>
#include <string>

namespace {

using namespace commandOutcome;

constexpr QvLogSite kLog(__FILE__, "command_getInfos");

// The list may write a clip's path with backslashes: the clip is opened and checked under its path with
// slashes, while the document keeps the path as listed.
qvUtf8String clipPath(const GetInfosAction& action) {
    qvUtf8String path = action.path;
    path.ReplaceString("\\", "/");
    return path;
}

// Gives the clash found between DOCUMENT and the files the run reads, or an empty string when
// there is none; clips and their sidecars are compared under their slash paths.
qvUtf8String outputClash(const qvUtf8String& listFile, const qvUtf8String& document,
                         const std::vector<GetInfosAction>& actions) {
    qvOutputClashCheck check;
    check.addInput("LIST", listFile);
    for (const GetInfosAction& action : actions) {
        check.addInput("clip", clipPath(action));
        check.addInput("sidecar of clip", CameraClipFiles::sidecarOf(action.format, clipPath(action)));
    }
    check.addOutput("DOCUMENT", document);
    return check.firstClash();
}

// Sidecars that killed trims left parked go back beside their clips before any clip is described.
void restoreParkedSidecars(const std::vector<GetInfosAction>& actions) {
    std::vector<qvUtf8String> clips;
    for (const GetInfosAction& action : actions)
        clips.push_back(clipPath(action));
    SidecarParking::restoreLeftoversBeside(clips);
}

} // namespace

QvResult getInfos_and_fillJsonOutput(const GetInfosAction& action, QV_JSON& json, rapidjson::Value& root) {
    const qvUtf8String path = clipPath(action);
    rapidjson::Value clip;
    json.createEmptyObject(clip);
    QvResult described;
    if (action.format == KX_MEDIA_FORMAT_R3D)
        described = getR3DInfos(path, json, clip);
    else if (action.format == KX_MEDIA_FORMAT_BRAW)
        described = getBRAWInfos(path, json, clip);
    else
        described.setError("Unknown format");
    // The failure is recorded inside the clip's own object, next to anything the description added
    // before failing, so one bad clip does not stop the others.
    if (described.isError) {
        rapidjson::Value result;
        json.createEmptyObject(result);
        json.addStringUTF8ToObject(result, "Error", described.messageText());
        json.addObjectToObject(clip, "Result", result);
    }
    json.addObjectToObject(root, action.path, clip);
    return QvResult::success();
}

int command_getInfos(const std::vector<qvUtf8String>& args) {
    if (args.size() < 3) {
        return refuse(kLog, "Impossible to call command_getInfos with less than 3 parameters",
                      kTooFewArguments);
    }
    // Index of LIST, with DOCUMENT right after it: 1 in the plain form. With -logLevel and its
    // value in args[1] and args[2] it becomes 3, which is why five arguments are then needed.
    size_t first = 1;
    if (args[1] == "-logLevel") {
        if (args.size() < 5) {
            kLog.log(QV_LOG_ERR,
                     "Impossible to call command_getInfos with less than 5 parameters when logLevel inside");
            writeRefusal(
                "Impossible to call command_getInfos with less than 5 parameters  when logLevel inside");
            return kTooFewArguments;
        }
        first = 3;
    }
    std::vector<GetInfosAction> actions;
    std::vector<KX_MEDIA_FORMAT> formats;
    const QvResult read = readGetInfosTxt(args[first], actions, formats);
    if (read.isError)
        return refuse(kLog, read.messageText(), kUnreadableInput);
    // Checked before sidecars are moved or an SDK is started, so a refusal here comes before
    // either.
    const qvUtf8String clash = outputClash(args[first], args[first + 1], actions);
    if (!clash.Str().empty())
        return refuse(kLog, clash.Str(), kOutputNamesInput);
    restoreParkedSidecars(actions);
    SdkSession sdks(kLog);
    if (!sdks.start(formats))
        return kSdkNotStarted;
    // The R3D SDK names its clips' RMDs: once it runs, the check counts them too.
    const qvUtf8String sidecarClash = outputClash(args[first], args[first + 1], actions);
    if (!sidecarClash.Str().empty())
        return refuse(kLog, sidecarClash.Str(), kOutputNamesInput);

    QV_JSON json;
    json.initEmptyJSON(true);
    ProgressLinePrinter progress(std::cout);
    for (size_t i = 0; i < actions.size(); ++i) {
        // Share of the clips finished before this one: with 4 clips, 0, 0.25, 0.5 and 0.75. An
        // empty list skips the loop, so there is no division by zero, and the document is still
        // written.
        const float fraction = static_cast<float>(i) / static_cast<float>(actions.size());
        progress.printFramed(ProgressLinePrinter::fileProgressJson(static_cast<int64_t>(i), fraction));
        getInfos_and_fillJsonOutput(actions[i], json, json.document);
    }
    progress.printFramed("{\"progress\": 1.0}");
    const QV_JSON_ERR written = json.writeJSONFile(args[first + 1]);
    // Released before the write result is looked at, so both outcomes pass through it.
    sdks.release();
    if (written != QV_JSON_NO_ERROR) {
        return refuse(kLog, "ERROR While Writing JSON : " + std::to_string(written), kResultNotWritten);
    }
    return 0;
}
