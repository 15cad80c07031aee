#include "Special_Codecs/brawUtils.h"

#include "Desktop_Utils.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvFolderObstacle.h"
#include "FileSystem/qvStagedFiles.h"
#include "Manager/Manager.h"
#include "Manager/TrimJobUserData.h"
#include "Manager/zkSdkString.h"
#include "Platform/qvSignalCleanup.h"
#include "Special_Codecs/CameraClipFiles.h"
#include "Special_Codecs/SidecarParking.h"
#include "Trim/TrimProgress.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr QvLogSite kLog(__FILE__, "trimBRAW");

// What the trim writes: the output clip and its sidecar, staged in a folder of the run's own beside them
// (the SDK follows links where it writes) and put in place together, or removed when a signal ends the
// process first. The stage is shared with the job's record, which outlives the trim when the job does; it
// changes only while signals wait.
struct BrawOutput {
    qvUtf8String clip;
    qvUtf8String sidecar;
    std::shared_ptr<qvStagedFiles> staged = std::make_shared<qvStagedFiles>();
    qvSignalCleanup discardOnSignal{[staged = staged] { staged->discard(); }};
};

qvUtf8String firstTimecode(IBlackmagicRawClip* clip) {
    BrawStringRef timecode = nullptr;
    clip->GetTimecodeForFrame(0, &timecode);
    return zkSdkString::takeText(timecode);
}

QvResult sdkError(const std::string& text, HRESULT code) {
    return QvResult::error(text + std::to_string(code) + " - " + qvUtils::getHRESULTerrorMessage(code).Str());
}

// The words for a folder that cannot take the trimmed clip, the reason first: a result's message is cut
// at its size.
std::string cannotWriteIn(const qvUtf8String& folder, const std::string& obstacle) {
    return "Impossible to write the trimmed BRAW Clip - " + obstacle + " : " + folder.Str();
}

// The SDK says only that the job failed: what stands in the way in the output's folder, when something
// does, says why.
QvResult explained(const QvResult& failure, const qvUtf8String& output) {
    const qvUtf8String folder = qvFileSystem::getParentFolder(output);
    const std::string obstacle = qvFolderObstacle::of(folder);
    if (obstacle.empty())
        return failure;
    return QvResult::error(failure.messageText() + " - " + cannotWriteIn(folder, obstacle));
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

// The output's sidecar, written to staged: the parked one with the input's first timecode replaced by the
// output's (read from the staged output clip), or a copy when they are the same or one of them is unknown.
QvResult writeOutputSidecar(const SidecarParking& sidecar, const qvUtf8String& target,
                            const qvUtf8String& staged, const qvUtf8String& output,
                            IBlackmagicRawClip* input) {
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
        result = sidecar.copyTo(staged);
    } else if (oldTimecode != newTimecode) {
        kLog.log(QV_LOG_INFO, "    - Need to adapt Sidecar with new timecode !");
        result = rewriteSidecar(sidecar.parked(), staged, oldTimecode, newTimecode);
    } else {
        kLog.log(QV_LOG_INFO, "    - No need to adapt Sidecar with new timecode : same timecode");
        result = sidecar.copyTo(staged);
    }
    trimmed->Close(false);
    return result;
}

// Submits the job and waits in the codec's flush for its end; the completion callback releases it. A job
// still running when the flush returns keeps its record, and the staging folder it writes in, until it ends.
QvResult runJob(uint64_t index, IBlackmagicRawJob* job, const std::shared_ptr<qvStagedFiles>& staged) {
    const auto record = std::make_shared<TrimJobUserData>();
    record->progress = [index](float percent) { return trimProgress(index, percent); };
    job->SetUserData(record.get());
    const bool submitted = job->Submit() == S_OK;
    if (!submitted) {
        kLog.log(QV_LOG_ERR, "Impossible to submit Job");
        // A job that was not submitted never completes: nothing else releases it.
        job->Release();
    }
    if (Global_Manager->m_codec->FlushJobs() != S_OK)
        kLog.log(QV_LOG_ERR, "FlushJobs returned Error");
    int32_t result = 1;
    if (!record->completedOrAbandon(result)) {
        // One that was never submitted writes nothing: its staging folder goes with the action.
        if (submitted)
            record->jobOutput = staged;
        Global_Manager->m_abandonedTrimJobs.push_back(record);
    }
    if (result != 0)
        return sdkError("Error - Final Result Code is : ", result);
    return QvResult::success();
}

struct BrawTrim {
    uint64_t index;
    const BrawOutput& output;
    uint64_t start;
    uint64_t end;
};

// The trimmed clip, and its sidecar when the input has one, written under temporary names and put in
// place together.
QvResult writeOutputs(const BrawTrim& trim, IBlackmagicRawJob* job, IBlackmagicRawClip* clip,
                      const SidecarParking* sidecar, const qvUtf8String& stagedClip) {
    const QvResult ran = runJob(trim.index, job, trim.output.staged);
    if (ran.isError)
        return explained(ran, trim.output.clip);
    const std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
    if (sidecar != nullptr) {
        const QvResult written = writeOutputSidecar(
            *sidecar, trim.output.sidecar, trim.output.staged->stage(trim.output.sidecar), stagedClip, clip);
        if (written.isError)
            return written;
    }
    const QvResult published = trim.output.staged->publishNew();
    if (published.isError)
        return kLog.error("Impossible to put the trimmed BRAW Clip in place : " + published.messageText());
    return published;
}

QvResult trimOpenClip(const BrawTrim& trim, IBlackmagicRawClip* clip, const SidecarParking* sidecar) {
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
    if (qvFileSystem::doesFilepathExist(trim.output.clip))
        return QvResult::error("Output Filepath already exists");
    const qvUtf8String extension = qvFileSystem::getFilepathExtension(trim.output.clip);
    std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
    const qvUtf8String stagedClip =
        trim.output.staged->stage(trim.output.clip, extension.Empty() ? "" : "." + extension.Str());
    held.unlock();
    if (stagedClip.Empty())
        return explained(QvResult::error("Impossible to make the staging folder of the trimmed BRAW Clip"),
                         trim.output.clip);
    qvBSTR outputName;
    outputName.SetFromPathBytes(stagedClip.c_str());
    const zkSdkString name(outputName);
    IBlackmagicRawJob* job = nullptr;
    const HRESULT created =
        clip->CreateJobTrim(name.get(), trim.start, trim.end - trim.start, nullptr, nullptr, &job);
    if (created != S_OK)
        return sdkError("CreateJobTrim returned result not Ok : ", created);
    if (job == nullptr)
        return QvResult::error("Job Added is nullptr");
    return writeOutputs(trim, job, clip, sidecar, stagedClip);
}

QvResult trimRegisteredClip(const BrawTrim& trim, const qvUtf8String& input, const SidecarParking* sidecar) {
    uint64_t id = 0;
    if (Global_Manager == nullptr || Global_Manager->AddClipIfNew(input, id, nullptr) != 0)
        return QvResult::error("Adding Clip failed");
    const std::shared_ptr<qvBRAW_Clip> clip = Global_Manager->GetClip(id);
    if (clip == nullptr || clip->m_BM == nullptr)
        return QvResult::error("Clip is nullptr");
    const QvResult result = trimOpenClip(trim, clip->m_BM, sidecar);
    kLog.log(QV_LOG_INFO, "Closing BRAW Clip");
    Global_Manager->CloseClip(clip);
    return result;
}

// Neither output may replace the input's sidecar or take its parked name; the output's sidecar may not
// replace any file.
QvResult checkOutputs(const SidecarParking& sidecar, const BrawOutput& output) {
    const QvResult refused = sidecar.checkNotSidecar(output.clip);
    return refused.isError ? refused : sidecar.checkOutputSidecar(output.sidecar);
}

} // namespace

QvResult trimBRAW(uint64_t index, const qvUtf8String& input, const qvUtf8String& output, uint64_t start,
                  uint64_t end) {
    if (end < start)
        return QvResult::error("FrameOut is superior to FrameIn for filepath : " + input.Str());
    if (qvFileSystem::isExistingNonRegularFile(input))
        return QvResult::error("Input file is not a regular file : " + input.Str());
    kLog.log(QV_LOG_INFO, "Processing BRAW : ", input);
    // The sidecars are found from absolute paths: the folder of a bare name is the current one.
    const qvUtf8String clip = qvFileSystem::getAbsolutePath(input);
    BrawOutput written;
    written.clip = CameraClipFiles::trimmedClipOf(KX_MEDIA_FORMAT_BRAW, clip, output);
    written.sidecar = CameraClipFiles::trimmedSidecarOf(KX_MEDIA_FORMAT_BRAW, written.clip);
    const qvUtf8String outputFolder = qvFileSystem::getParentFolder(written.clip);
    const std::string obstacle = qvFolderObstacle::of(outputFolder);
    if (!obstacle.empty())
        return kLog.error(cannotWriteIn(outputFolder, obstacle));
    SidecarParking sidecar("Sidecar", "BRAW", CameraClipFiles::sidecarOf(KX_MEDIA_FORMAT_BRAW, clip), kLog);
    const QvResult claimed = sidecar.claim(clip);
    if (claimed.isError)
        return claimed;
    const bool hasSidecar = sidecar.sidecarExists();
    if (hasSidecar) {
        kLog.log(QV_LOG_INFO, "  - Sidecar Must be Moved before : From ", sidecar.sidecar(), " to ",
                 sidecar.parked());
        QvResult parked = checkOutputs(sidecar, written);
        if (!parked.isError)
            parked = sidecar.park(qvFileSystem::getParentFolder(clip));
        if (parked.isError)
            return parked;
    }
    QvResult result = trimRegisteredClip({index, written, start, end}, clip, hasSidecar ? &sidecar : nullptr);
    if (hasSidecar) {
        kLog.log(QV_LOG_INFO, "  - At the end, moving back original sidecar to original location : from ",
                 sidecar.parked(), " to ", sidecar.sidecar());
        result = sidecar.restore(result);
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
