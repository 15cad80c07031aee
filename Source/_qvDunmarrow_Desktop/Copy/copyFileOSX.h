#pragma once

#include "Copy/CopyActionUnit.h"
#include "FileSystem/qvResolvedFolders.h"
#include "Platform/qvFileCopier.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class CheckedFolder;
class DM_CopyManager;

// Progress of the current run. Written by the calling thread only before an operation is queued and
// after the queue's wait returns; the worker thread only reads them, and the queue orders the two.
// Bytes planned for the whole run: the denominator of every progress value.
extern uint64_t g_totalSize;
// Bytes of the files of this run already handled (copied or failed).
extern uint64_t g_currentSize;
// The plan entry whose files are being copied, printed as "currentFileIndex".
extern int32_t g_currentIndex;

// Starts a run and prints its first progress line.
void initCopyProgress(unsigned long long totalSize);

// The destinations' folders of a plan, each folder as written resolved once.
using CheckedFolders = std::unordered_map<std::string, std::shared_ptr<CheckedFolder>>;

// Records in unit.checkedFolder where its destination's folder leads now, every link followed: the folder
// the plan is checked for. `checked` and `resolved` hold the folders resolved at this same moment; a plan of
// many files per folder resolves each folder once, and the folders above them once for all.
void keepToOutputFolder(CopyActionUnit& unit, CheckedFolders& checked, qvResolvedFolders& resolved);

// Copies unit.inputFile to unit.outFilepath and waits for it; the outcome is in unit.success and
// unit.details, the returned status is always success. A unit with a checked folder fails without a copy
// when its destination's folder no longer leads there. Not to be called from two threads at once.
QvResult copyFile(CopyActionUnit& unit, int index);

// The copier's status callback: prints a progress line after every data chunk, logs the other events,
// and answers kReplyQuit on a data error or once the operation is cancelled.
int DM_CopyProgress(int what, int stage, const qvFileCopier::Status& state, const char* src, const char* dst,
                    DM_CopyManager* ctx);

// The object of one progress line. The value is printed as a stream prints a double by default
// (six significant digits); a zero total prints 0, or 100 when nothing at all was copied.
std::string copyProgressJson(int32_t index, int64_t copied, uint64_t handled, uint64_t total);
