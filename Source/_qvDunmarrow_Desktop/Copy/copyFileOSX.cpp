/*
 * Copies the files of a plan one at a time, printing a JSON progress line at each data report. A
 * run starts with initCopyProgress; a unit given a folder by keepToOutputFolder is checked against
 * it by copyFile just before its copy. copyFile runs the copy on a queue's worker thread, waits
 * for it and stores the outcome in the unit, so its return value never carries a failure.
 * Meanwhile the copier's reports reach DM_CopyProgress, which works out the percentage from the
 * globals.
 */
#include "Copy/copyFileOSX.h"

#include "Copy/CheckedFolder.h"
#include "Copy/DM_CopyManager.h"
#include "Copy/Delegate.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "Platform/qvOperationQueue.h"
#include "Utils/ProgressLinePrinter.h"
#include "Utils/qvLogging.h"

#include <cstring>
#include <iostream>
#include <memory>

// Written between copies and read by the worker during one. They are plain integers, so this holds
// only while copyFile waits for each operation before it returns.
uint64_t g_totalSize = 0;
uint64_t g_currentSize = 0;
int32_t g_currentIndex = 0;

namespace {

// A copy of a source that was cut, grown or rewritten meanwhile is not kept.
const char* const kSourceChangedText = "Copy Failed : the input file changed while it was copied";
// The destination no longer leads into the folder that the plan was checked for (an earlier copy put a link
// on its path): what the check said the copy overwrites no longer holds.
const char* const kFolderChangedText = "Copy Failed : the output folder changed during the run";

// copyfile(3)'s event kinds of a recursive copy, which this engine never asks for.
constexpr int kWhatFile = 1;
constexpr int kWhatDir = 2;
constexpr int kWhatDirCleanup = 3;

struct EventText {
    int what;
    int stage;
    const char* text;
};

constexpr EventText kEventTexts[] = {
    {kWhatFile, qvFileCopier::kStageStart, "File Start"},
    {kWhatFile, qvFileCopier::kStageFinish, "File Finish"},
    {kWhatDir, qvFileCopier::kStageStart, "Dir Start"},
    {kWhatDir, qvFileCopier::kStageFinish, "Dir Finish"},
    {kWhatDir, qvFileCopier::kStageError, "Dir Error"},
    {kWhatDirCleanup, qvFileCopier::kStageStart, "Dir Cleanup Start"},
    {kWhatDirCleanup, qvFileCopier::kStageFinish, "Dir Cleanup Finish"},
    {kWhatDirCleanup, qvFileCopier::kStageError, "Dir Cleanup Error"},
    {qvFileCopier::kWhatXattr, qvFileCopier::kStageStart, "Xattr Start"},
    {qvFileCopier::kWhatXattr, qvFileCopier::kStageFinish, "Xattr Finish"},
    {qvFileCopier::kWhatXattr, qvFileCopier::kStageError, "Xattr Error"},
};

// The log text of an event other than data; empty for an event that is not logged.
std::string eventText(int what, int stage, int error) {
    // Kept out of the table because its text carries the error number.
    if (what == kWhatFile && stage == qvFileCopier::kStageError) {
        return "File Error " + std::to_string(error);
    }
    // Data start and finish have no entry, so they give the empty text and are not logged.
    for (const EventText& entry : kEventTexts) {
        if (entry.what == what && entry.stage == stage) {
            return entry.text;
        }
    }
    return std::string();
}

// With 100 bytes handled, 50 copied and a total of 200 this gives 75. A zero total would divide by
// zero: it counts as 100 when nothing was copied and as 0 otherwise.
double progressValue(int64_t copied, uint64_t handled, uint64_t total) {
    const double done = static_cast<double>(copied) + static_cast<double>(handled);
    if (total == 0) {
        return done == 0 ? 100.0 : 0.0;
    }
    return done / static_cast<double>(total) * 100;
}

bool isInCheckedFolder(const CopyActionUnit& unit) {
    return !unit.checkedFolder || unit.checkedFolder->leadsWhereChecked();
}

// A source gone meanwhile has no size (-1); it must not shrink the bytes handled.
void countHandled(const CopyActionUnit& unit) {
    const int64_t size = qvFileSystem::getFileSize(unit.inputFile);
    g_currentSize += size > 0 ? static_cast<uint64_t>(size) : 0;
}

// The reason goes to the log and the details to the unit, so the two texts may differ.
void fail(CopyActionUnit& unit, const std::string& reason, const qvUtf8String& details) {
    QV_LOG(QV_LOG_ERR, "Copy of " << unit.inputFile << " to " << unit.outFilepath << " failed : " << reason);
    unit.success = false;
    unit.details = details;
}

void runCopy(const std::shared_ptr<DM_CopyManager>& operation) {
    qvOperationQueue queue;
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
}

} // namespace

std::string copyProgressJson(int32_t index, int64_t copied, uint64_t handled, uint64_t total) {
    return ProgressLinePrinter::fileProgressJson(index, progressValue(copied, handled, total));
}

// Units whose folder is spelled the same share one CheckedFolder, and the path is resolved only
// for the first of them. Call it before any copy runs, since where the folder leads at this moment
// is what copyFile later holds it to.
void keepToOutputFolder(CopyActionUnit& unit, CheckedFolders& checked, qvResolvedFolders& resolved) {
    const std::string folder = qvLeftoverFiles::folderOf(unit.outFilepath.Str());
    auto known = checked.find(folder);
    if (known == checked.end())
        known = checked.emplace(folder, std::make_shared<CheckedFolder>(folder, resolved.text(folder))).first;
    unit.checkedFolder = known->second;
}

void initCopyProgress(unsigned long long totalSize) {
    g_totalSize = totalSize;
    g_currentSize = 0;
    g_currentIndex = 0;
    ProgressLinePrinter(std::cout).printFramed("{\"currentFileIndex\": 0,\"progress\": 0.0}");
}

QvResult copyFile(CopyActionUnit& unit, int index) {
    // A missing input leaves the index and the bytes handled as they were, and no copy is started.
    if (!qvFileSystem::doesFilepathExist(unit.inputFile)) {
        unit.success = false;
        unit.details = "Input File not found";
        return QvResult();
    }
    g_currentIndex = index;
    if (!isInCheckedFolder(unit)) {
        // The skipped file still counts as handled, so the percentages of later files do not fall
        // behind.
        countHandled(unit);
        fail(unit, kFolderChangedText, kFolderChangedText);
        return QvResult();
    }
    const auto operation = std::make_shared<DM_CopyManager>(unit.inputFile, unit.outFilepath);
    operation->setDelegate(std::make_shared<Delegate>());
    runCopy(operation);
    // Added only after the copy, failed or not: during it the file's bytes already come in through
    // the copier's own count and would be counted twice.
    countHandled(unit);

    // Tested before the result code, which is -1 for every error and would hide this reason behind
    // a general text.
    if (operation->systemError() == qvFileCopier::kSourceChanged) {
        fail(unit, kSourceChangedText, kSourceChangedText);
    } else if (operation->resultCode() != 0) {
        fail(unit, std::strerror(operation->systemError()),
             "Copy Failed with errCode : " + std::to_string(operation->resultCode()));
    } else {
        unit.success = true;
    }
    return QvResult();
}

int DM_CopyProgress(int what, int stage, const qvFileCopier::Status& state, const char* src, const char* dst,
                    DM_CopyManager* ctx) {
    if (ctx != nullptr && ctx->isCancelled()) {
        return qvFileCopier::kReplyQuit;
    }
    if (what == qvFileCopier::kWhatData && stage == qvFileCopier::kStageProgress) {
        ProgressLinePrinter(std::cout).printFramed(
            copyProgressJson(g_currentIndex, state.copied, g_currentSize, g_totalSize));
        return qvFileCopier::kReplyContinue;
    }
    if (what == qvFileCopier::kWhatData && stage == qvFileCopier::kStageError) {
        QV_LOG(QV_LOG_ERR, "Data Error");
        return qvFileCopier::kReplyQuit;
    }
    // Asked first so that no text is built when it would not be logged.
    if (g_logger.isLoggingActivated(QV_LOG_INFO)) {
        const std::string text = eventText(what, stage, state.error);
        if (!text.empty()) {
            QV_LOG(QV_LOG_INFO, text);
        }
    }
    // File, folder and attribute errors end up here too: they are logged, but do not stop the
    // copier from this side.
    return qvFileCopier::kReplyContinue;
}
