/*
 * Trims an R3D clip by running one SDK job and waiting for it. trimR3D resolves the paths and
 * parks the RMD, trimClip opens the clip and checks the range, runJob lets the SDK write into a
 * staging folder, and publishTrim puts the files in the output folder. TrimCallback hands the end
 * of the job to the waiting thread through g_trimErr and g_trimDone; this one pair serves the
 * whole process, so jobs must run one at a time. The RMD has to be parked before the clip is
 * opened and goes back only after the clip is closed.
 */
#include "Special_Codecs/r3dUtils.h"

#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvStagedFiles.h"
#include "FileSystem/qvUtf8Path.h"
#include "Platform/qvSignalCleanup.h"
#include "Special_Codecs/CameraClipFiles.h"
#include "Special_Codecs/R3DSDK.h"
#include "Special_Codecs/SidecarParking.h"
#include "Trim/TrimProgress.h"
#include "Utils/QvLogSite.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

std::atomic<bool> g_trimDone{false};
std::atomic<int> g_trimErr{0};

namespace {

constexpr QvLogSite kLog(__FILE__, "trimR3D");
const char* const kTrimmedClipEnd = "_001.R3D";

qvUtf8String inFolder(const qvUtf8String& folder, const qvUtf8String& name) {
    return folder + qvUtf8Path::GetEnvSlashChar() + name;
}

// Runs before trimClip returns from an opened clip, so the clip is closed by the time trimR3D puts
// the RMD back.
void closeClip(R3DSDK::Clip& clip) {
    clip.Close();
    clip.CloseFileHandles();
}

bool isTrimmedClip(const qvUtf8String& entry) {
    // The ending has 8 characters, so a length of 9 asks for at least one before it: "A_001.R3D"
    // counts, a bare "_001.R3D" does not.
    return entry.Length() >= 9 && entry.EndsWith(kTrimmedClipEnd);
}

// A trimmed clip of an earlier trim in the folder, or the empty text.
qvUtf8String earlierTrimmedClip(const qvUtf8String& folder) {
    std::vector<qvUtf8String> entries;
    qvFileSystem::readDirectory(folder, entries, false);
    for (const qvUtf8String& entry : entries) {
        if (isTrimmedClip(entry))
            return entry;
    }
    return qvUtf8String();
}

// What stays fixed during one trim. start and last are both included: a request for 100 up to 200
// is held as 100 and 199. output is a reference, so the caller's text must outlive the struct.
struct R3DTrim {
    uint64_t index;
    // As the action names it: the words of a refused start tell whether it exists.
    const qvUtf8String& output;
    qvUtf8String outputFolder;
    // The clip the SDK writes, named after the input.
    qvUtf8String trimmed;
    uint64_t start;
    uint64_t last;
};

// Every file the job wrote in its staging folder goes into the output folder under its own name, with
// the trimmed clip's RMD when the input has one, all together and never over an existing file.
QvResult publishTrim(const R3DTrim& trim, qvStagedFiles& staged, const qvUtf8String& staging,
                     const SidecarParking* sidecar, qvUtf8String& finalPath) {
    const qvUtf8String& trimmed = trim.trimmed;
    // A job that ended well is not proof enough: the clip must be in the staging folder under the
    // name expected for it, or nothing is published.
    if (!qvFileSystem::doesFilepathExist(inFolder(staging, qvFileSystem::getFilenameFromPath(trimmed)))) {
        kLog.log(QV_LOG_ERR, "File not found in final Trimmed R3D Folder !");
        return QvResult::error(
            "Trim Status Ok but first R3D file finishing by _001 not found in final R3D Folder");
    }
    if (qvFileSystem::doesFilepathExist(trimmed))
        return kLog.error("Trimmed File already exists : " + trimmed.Str());
    // Any clip with the trimmed ending blocks the publishing, even one made from another input.
    // finalPath then names that entry although the result is an error.
    const qvUtf8String earlier = earlierTrimmedClip(trim.outputFolder);
    if (!earlier.Empty()) {
        kLog.log(QV_LOG_ERR, "    - ERROR : Many filepaths found finishing by _001.R3D !");
        finalPath = earlier;
        return QvResult::error("Many filepaths found finishing by _001.R3D !");
    }
    std::vector<qvUtf8String> written;
    qvFileSystem::readDirectory(staging, written, true);
    // Each file is paired with its final path here; publishNew below puts the pairs in place, so
    // returning before it publishes none of them.
    for (const qvUtf8String& name : written)
        staged.adopt(inFolder(trim.outputFolder, name), inFolder(staging, name));
    // The RMD is copied from its parked place, since it is away from its usual path during the
    // trim. It goes through the same stage as the clip, so a failed check or copy holds back the
    // clip too.
    if (sidecar != nullptr) {
        const qvUtf8String trimmedSidecar = CameraClipFiles::trimmedSidecarOf(KX_MEDIA_FORMAT_R3D, trimmed);
        QvResult copied = sidecar->checkOutputSidecar(trimmedSidecar);
        if (!copied.isError) {
            kLog.log(QV_LOG_INFO, "RMD Trick : moving RMD from : ", sidecar->parked(), " to ",
                     trimmedSidecar);
            copied = sidecar->copyTo(staged.stage(trimmedSidecar));
        }
        if (copied.isError)
            return copied;
    }
    const QvResult published = staged.publishNew();
    if (published.isError)
        return kLog.error("Impossible to put the trimmed R3D Clip in place : " + published.messageText());
    finalPath = trimmed;
    return published;
}

// Starts the job on the opened clip into a staging folder, waits for its end and puts what it wrote in
// place; a signal that ends the process first removes the staging folder. The stage changes only while
// signals wait.
QvResult runJob(const R3DTrim& trim, const R3DSDK::Clip& clip, const SidecarParking* sidecar,
                qvUtf8String& finalPath) {
    qvStagedFiles staged;
    // Declared after staged and therefore destroyed before it, so the cleanup never refers to a
    // stage that is gone.
    const qvSignalCleanup discardOnSignal([&staged] { staged.discard(); });
    std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
    const qvUtf8String staging = staged.stageFolder(trim.outputFolder);
    // Released for the long wait, so that a signal arriving while the job runs can discard the
    // stage at once.
    held.unlock();
    // No staging folder is reported in the same words as the SDK's refusal of an output path.
    if (staging.Empty()) {
        return QvResult::error("Error Starting Trim : " +
                               getErrorMsgFromTrimStartStatus(R3DSDK::CreateInvalidOutputPath,
                                                              qvFileSystem::doesFilepathExist(trim.output))
                                   .Str());
    }
    // The callback reads the index through this pointer, so it must live until the wait below is
    // over.
    const auto userIndex = std::make_unique<uint64_t>(trim.index);
    // Both are cleared before the job starts, because the callback may run before CreateTrimFrom
    // returns. Clearing them afterwards could wipe out the end of a short job and leave the wait
    // below hanging.
    g_trimDone.store(false, std::memory_order_release);
    g_trimErr.store(0, std::memory_order_release);
    kLog.log(QV_LOG_INFO, "Trimming R3D with output : ", trim.outputFolder, " from ", trim.start, " to ",
             trim.last);
    const R3DSDK::CreateStatus started = R3DSDK::Clip::CreateTrimFrom(
        clip, staging.c_str(), trim.start, trim.last, true, userIndex.get(), TrimCallback);
    // A refused start returns here without waiting for a callback to set g_trimDone.
    if (started != R3DSDK::CreateStarted) {
        return QvResult::error(
            "Error Starting Trim : " +
            getErrorMsgFromTrimStartStatus(started, qvFileSystem::doesFilepathExist(trim.output)).Str());
    }
    // wait blocks only while the value is still false, so an end that came before this line is not
    // missed.
    while (!g_trimDone.load(std::memory_order_acquire))
        g_trimDone.wait(false, std::memory_order_acquire);
    kLog.log(QV_LOG_INFO, "Trim Complete");
    // The callback stores the status before the flag, so once the flag is seen the status is the
    // final one.
    const int status = g_trimErr.load(std::memory_order_acquire);
    const qvUtf8String word = getErrorMsgFromCreateStatus(status);
    kLog.log(status == R3DSDK::CreateDone ? QV_LOG_INFO : QV_LOG_ERR, "Trim Final Status Msg : ", word);
    if (status != R3DSDK::CreateDone)
        return QvResult::error(word.Str());
    // Taken again and kept until the return, so a signal cannot discard the stage while its files
    // are being put in place.
    held.lock();
    return publishTrim(trim, staged, staging, sidecar, finalPath);
}

// Opens the clip, checks the range and runs the job; jobRan tells whether a job was asked for.
QvResult trimClip(const R3DTrim& trim, const qvUtf8String& input, const SidecarParking* sidecar,
                  qvUtf8String& finalPath, bool& jobRan) {
    R3DSDK::Clip clip(input.c_str());
    if (clip.Status() != R3DSDK::LoadOk)
        return QvResult::error("Error while loading Clip. Status : " + std::to_string(clip.Status()));
    kLog.log(QV_LOG_INFO, "R3D Clip loaded with success");
    QvResult result;
    const uint64_t frameCount = clip.VideoFrameCount();
    // last is a frame index, so a clip of 100 frames accepts 99 at most, and an empty clip refuses
    // every range.
    if (trim.last >= frameCount) {
        result.setError("Error Trim : outFrame asked is " + std::to_string(trim.last) +
                        " and frameCount is " + std::to_string(frameCount));
    } else if (trim.last < trim.start) {
        result.setError("Error Trim : inFrame asked is " + std::to_string(trim.start) + " and outFrame is " +
                        std::to_string(trim.last));
    } else {
        kLog.log(QV_LOG_INFO, "Trim in and out frames are in Bounds");
        // trimR3D has already parked the RMD it knows of; if the SDK still finds one, the trim is
        // refused.
        if (clip.RmdSidecarPresent()) {
            result.setError("Error - R3D Clip should not have Sidecar !");
        } else {
            // Set before the job is tried, so a job that fails still counts as run when trimR3D
            // closes the progress.
            jobRan = true;
            result = runJob(trim, clip, sidecar, finalPath);
        }
    }
    closeClip(clip);
    return result;
}

} // namespace

QvResult trimR3D(uint64_t index, const qvUtf8String& input, const qvUtf8String& output,
                 qvUtf8String& finalPath, uint64_t start, uint64_t end) {
    // The end is not included: 0 leaves no last frame to trim to.
    if (end == 0)
        return QvResult::error("Error Trim : invalid end frame : end_time_frame is 0");
    if (qvFileSystem::isExistingNonRegularFile(input))
        return QvResult::error("Input file is not a regular file : " + input.Str());
    // The RMD and the output folder are found from absolute paths: the folder of a bare name is the
    // current one.
    const qvUtf8String clip = qvFileSystem::getAbsolutePath(input);
    const R3DTrim trim{index,
                       output,
                       qvFileSystem::getParentFolder(qvFileSystem::getAbsolutePath(output)),
                       CameraClipFiles::trimmedClipOf(KX_MEDIA_FORMAT_R3D, clip, output),
                       start,
                       end - 1};
    if (!qvFileSystem::doesFilepathExist(trim.outputFolder))
        qvFileSystem::createDirectory(trim.outputFolder);
    const qvUtf8String rmd = CameraClipFiles::sidecarOf(KX_MEDIA_FORMAT_R3D, clip);
    SidecarParking sidecar("RMD", "R3D", rmd, kLog);
    // The claim is made before it is known whether there is an RMD, and a refused claim ends the
    // trim before anything is parked.
    const QvResult claimed = sidecar.claim(clip);
    if (claimed.isError)
        return claimed;
    const bool hasSidecar = sidecar.sidecarExists();
    if (hasSidecar) {
        const QvResult parked = sidecar.park(qvFileSystem::getParentFolder(rmd));
        if (parked.isError)
            return parked;
    }
    bool jobRan = false;
    QvResult result = trimClip(trim, clip, hasSidecar ? &sidecar : nullptr, finalPath, jobRan);
    if (hasSidecar) {
        kLog.log(QV_LOG_INFO, "Moving file from ", sidecar.parked(), " to ", rmd);
        // Runs after failed trims too. The trim's own result goes in, and what restore returns is
        // what the caller gets.
        result = sidecar.restore(result);
    }
    // Reporting the last frame brings the action to its full count, also after a failed job, so
    // the overall figure can still reach 100. A trim refused before the job reports nothing.
    if (jobRan && g_trimProgress != nullptr)
        g_trimProgress->updateProgressR3D(index, trim.last);
    return result;
}

bool TrimCallback(int status, void* userData, size_t frameNumber, unsigned long long unused) {
    if (status == R3DSDK::CreateFrameAdded) {
        // An exception must not escape into the SDK that calls this function. A progress line that
        // fails is logged and the job goes on.
        try {
            if (userData != nullptr && g_trimProgress != nullptr)
                g_trimProgress->updateProgressR3D(*static_cast<const uint64_t*>(userData), frameNumber);
        } catch (...) {
            QvLogSite(__FILE__, "TrimCallback")
                .log(QV_LOG_ERR, "Progress of frame ", frameNumber, " not reported");
        }
        return true;
    }
    if (status == R3DSDK::CreateDone) {
        // Done is recorded only while the status is still 0, so an error stored earlier in the job
        // is not overwritten.
        int noStatus = 0;
        g_trimErr.compare_exchange_strong(noStatus, R3DSDK::CreateDone, std::memory_order_acq_rel);
    } else {
        g_trimErr.store(status, std::memory_order_release);
    }
    // Stored after the status: the waiting thread reads g_trimErr as soon as it sees this flag.
    g_trimDone.store(true, std::memory_order_release);
    g_trimDone.notify_all();
    return status == R3DSDK::CreateDone;
}

qvUtf8String getErrorMsgFromCreateStatus(int status) {
    switch (status) {
    case R3DSDK::CreateFrameAdded:
        return "Frame Added";
    case R3DSDK::CreateDone:
        return "Job Done";
    case R3DSDK::CreateOutOfMemory:
        return "Error Out of Memory";
    case R3DSDK::CreateErrorReadingSource:
        return "Error Reading From Source";
    case R3DSDK::CreateErrorCreatingOutput:
        return "Error Creating Output";
    case R3DSDK::CreateErrorWritingOutput:
        return "Error Writing to Output";
    case R3DSDK::CreateUnknownError:
        return "Unknown Error - should not happen";
    default:
        return "Unexpected Status";
    }
}

// Meant for a start that was refused. An invalid output path covers two cases, which only
// outputExists can tell apart; a status without words of its own is given by its number.
qvUtf8String getErrorMsgFromTrimStartStatus(int status, bool outputExists) {
    switch (status) {
    case R3DSDK::CreateRequestOutOfRange:
        return "Request Out of Range";
    case R3DSDK::CreateInvalidParameter:
        return "Invalid Parameter";
    case R3DSDK::CreateRedOneFirmwareUnsupported:
        return "trim does not support RED ONE clips shot on firmware build 15 or below";
    case R3DSDK::CreateInvalidOutputPath:
        return outputExists ? "Trimmed File already exists" : "output path is invalid";
    default:
        return "Unexpected Status : " + std::to_string(status);
    }
}
