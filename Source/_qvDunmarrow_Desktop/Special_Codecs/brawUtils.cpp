#include "Special_Codecs/brawUtils.h"

#include "Desktop_Utils.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "Manager/Manager.h"
#include "Manager/TrimJobUserData.h"
#include "Manager/zkSdkString.h"
#include "Special_Codecs/SidecarParking.h"
#include "Trim/TrimProgress.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <fstream>
#include <string>

namespace {

constexpr QvLogSite kLog(__FILE__, "trimBRAW");

struct SidecarPaths {
    qvUtf8String input;
    qvUtf8String parked;
    qvUtf8String output;
};

qvUtf8String besideClip(const qvUtf8String& clip, const char* suffix) {
    qvUtf8String path = qvFileSystem::getParentFolder(clip) + qvUtf8Path::GetEnvSlashChar() +
                        qvFileSystem::getFilenameFromPath(clip, false) + suffix;
    if (qvUtf8Path::GetEnvSlashChar() == '/')
        path.Replace('\\', '/');
    else
        path.Replace('/', '\\');
    return path;
}

SidecarPaths sidecarPaths(const qvUtf8String& input, const qvUtf8String& output) {
    return {besideClip(input, ".sidecar"), besideClip(input, "_tempRenamed.sidecar"),
            besideClip(output, ".sidecar")};
}

qvUtf8String firstTimecode(IBlackmagicRawClip* clip) {
    BrawStringRef timecode = nullptr;
    clip->GetTimecodeForFrame(0, &timecode);
    return zkSdkString::takeText(timecode);
}

QvResult sdkError(const std::string& text, HRESULT code) {
    return QvResult::error(text + std::to_string(code) + " - " + qvUtils::getHRESULTerrorMessage(code).Str());
}

// Every line of the parked sidecar with each old timecode replaced by the new one, each ending with "\n".
QvResult rewriteSidecar(const qvUtf8String& parked, const qvUtf8String& target,
                        const qvUtf8String& oldTimecode, const qvUtf8String& newTimecode) {
    std::ifstream in;
    qvFileSystem::getStream(in, parked);
    if (!in.is_open())
        return QvResult::error("Impossible to open streams to adapt Sidecar");
    std::string content;
    for (std::string line; std::getline(in, line);) {
        qvUtf8String text(std::move(line));
        text.ReplaceString(oldTimecode, newTimecode);
        content += text.Str() + "\n";
    }
    const QvResult stored = qvFileSystem::storeFile(target, content);
    if (stored.isError) {
        kLog.log(QV_LOG_ERR, "Impossible to write adapted Sidecar ", target, " - ", stored.messageText());
        return QvResult::error("Impossible to open streams to adapt Sidecar");
    }
    return QvResult::success();
}

// The output's sidecar: the parked one with the input's first timecode replaced by the output's, or a copy
// when they are the same or one of them is unknown.
QvResult writeOutputSidecar(const SidecarParking& sidecar, const qvUtf8String& target,
                            const qvUtf8String& output, IBlackmagicRawClip* input) {
    kLog.log(QV_LOG_INFO, "  - Sidecar Trick : moving Sidecar from : ", sidecar.parked(), " to ", target);
    uint64_t id = 0;
    if (Global_Manager->AddClipIfNew(output, id, nullptr) != 0)
        return QvResult::error("Impossible to open new BRAW Clip");
    const std::shared_ptr<qvBRAW_Clip> trimmed = Global_Manager->GetClip(id);
    if (trimmed == nullptr || trimmed->m_BM == nullptr)
        return QvResult::error("Impossible to open new BRAW Clip : nullptr");
    const qvUtf8String oldTimecode = firstTimecode(input);
    const qvUtf8String newTimecode = firstTimecode(trimmed->m_BM);
    kLog.log(QV_LOG_INFO, "    - Old first Timecode : ", oldTimecode, " - New : ", newTimecode);
    QvResult result;
    if (oldTimecode.Empty() || newTimecode.Empty()) {
        kLog.log(QV_LOG_WARN, "    - A first Timecode is unknown : Sidecar copied unchanged");
        result = sidecar.copyTo(target);
    } else if (oldTimecode != newTimecode) {
        kLog.log(QV_LOG_INFO, "    - Need to adapt Sidecar with new timecode !");
        result = rewriteSidecar(sidecar.parked(), target, oldTimecode, newTimecode);
    } else {
        kLog.log(QV_LOG_INFO, "    - No need to adapt Sidecar with new timecode : same timecode");
        result = sidecar.copyTo(target);
    }
    trimmed->Close(false);
    return result;
}

// Submits the job and waits in the codec's flush for its end; the completion callback releases it.
QvResult runJob(uint64_t index, IBlackmagicRawJob* job) {
    TrimJobUserData data;
    data.progress = [index](float percent) { return trimProgress(index, percent); };
    data.result = 1;
    job->SetUserData(&data);
    if (job->Submit() != S_OK) {
        kLog.log(QV_LOG_ERR, "Impossible to submit Job");
        // A job that was not submitted never completes: nothing else releases it.
        job->Release();
    }
    if (Global_Manager->m_codec->FlushJobs() != S_OK)
        kLog.log(QV_LOG_ERR, "FlushJobs returned Error");
    if (data.result != 0)
        return sdkError("Error - Final Result Code is : ", data.result);
    return QvResult::success();
}

struct BrawTrim {
    uint64_t index;
    const qvUtf8String& output;
    uint64_t start;
    uint64_t end;
};

QvResult trimOpenClip(const BrawTrim& trim, IBlackmagicRawClip* clip, const SidecarParking* sidecar,
                      const qvUtf8String& outputSidecar) {
    bool attached = false;
    clip->GetSidecarFileAttached(&attached);
    uint64_t frameCount = 0;
    clip->GetFrameCount(&frameCount);
    if (frameCount < trim.start || frameCount < trim.end) {
        return QvResult::error("Input frame numbers are not good ! " + std::string(" - Total frames : ") +
                               std::to_string(frameCount) + " - InFrame : " + std::to_string(trim.start) +
                               " - outFrame : " + std::to_string(trim.end));
    }
    if (attached)
        return QvResult::error("Sidecar should not be attached to input BRAW Clip");
    if (qvFileSystem::doesFilepathExist(trim.output))
        return QvResult::error("Output Filepath already exists");
    qvBSTR outputName;
    outputName.SetFromPathBytes(trim.output.c_str());
    const zkSdkString name(outputName);
    IBlackmagicRawJob* job = nullptr;
    const HRESULT created =
        clip->CreateJobTrim(name.get(), trim.start, trim.end - trim.start, nullptr, nullptr, &job);
    if (created != S_OK)
        return sdkError("CreateJobTrim returned result not Ok : ", created);
    if (job == nullptr)
        return QvResult::error("Job Added is nullptr");
    const QvResult ran = runJob(trim.index, job);
    if (ran.isError || sidecar == nullptr)
        return ran;
    return writeOutputSidecar(*sidecar, outputSidecar, trim.output, clip);
}

QvResult trimRegisteredClip(const BrawTrim& trim, const qvUtf8String& input, const SidecarParking* sidecar,
                            const qvUtf8String& outputSidecar) {
    uint64_t id = 0;
    if (Global_Manager == nullptr || Global_Manager->AddClipIfNew(input, id, nullptr) != 0)
        return QvResult::error("Adding Clip failed");
    const std::shared_ptr<qvBRAW_Clip> clip = Global_Manager->GetClip(id);
    if (clip == nullptr || clip->m_BM == nullptr)
        return QvResult::error("Clip is nullptr");
    const QvResult result = trimOpenClip(trim, clip->m_BM, sidecar, outputSidecar);
    kLog.log(QV_LOG_INFO, "Closing BRAW Clip");
    Global_Manager->CloseClip(clip);
    return result;
}

} // namespace

QvResult trimBRAW(uint64_t index, const qvUtf8String& input, const qvUtf8String& output, uint64_t start,
                  uint64_t end) {
    if (end < start)
        return QvResult::error("FrameOut is superior to FrameIn for filepath : " + input.Str());
    kLog.log(QV_LOG_INFO, "Processing BRAW : ", input);
    const SidecarPaths paths = sidecarPaths(input, output);
    SidecarParking sidecar("Sidecar", "BRAW", paths.input, paths.parked, kLog);
    const bool hasSidecar = sidecar.findSidecar();
    if (hasSidecar) {
        kLog.log(QV_LOG_INFO, "  - Sidecar Must be Moved before : From ", paths.input, " to ", paths.parked);
        const QvResult parked = sidecar.park(qvFileSystem::getParentFolder(input));
        if (parked.isError)
            return parked;
    }
    const QvResult result =
        trimRegisteredClip({index, output, start, end}, input, hasSidecar ? &sidecar : nullptr, paths.output);
    if (hasSidecar) {
        kLog.log(QV_LOG_INFO, "  - At the end, moving back original sidecar to original location : from ",
                 paths.parked, " to ", paths.input);
        sidecar.restore();
    }
    if (g_trimProgress != nullptr)
        g_trimProgress->updateProgressBRAW(index, 100.0f);
    return result;
}

int trimProgress(uint64_t index, float percent) {
    if (g_trimProgress != nullptr)
        g_trimProgress->updateProgressBRAW(index, percent);
    return 1;
}
