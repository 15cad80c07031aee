#pragma once

#include "Copy/CopyAction.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"
#include "Utils/QvResult.h"

#include <cstdint>
#include <memory>
#include <vector>

using CopyPlan = std::shared_ptr<std::vector<std::shared_ptr<CopyAction>>>;

// "-copyFiles" planPath resultPath: copies every file of the plan, printing progress lines, and writes the
// outcome of each copy to the result file. 0 once the plan was read (whatever the copies gave);
// 2 with fewer than two paths; -1 when the plan cannot be read; -3 when the result cannot be written.
int command_copyFiles(const std::vector<qvUtf8String>& args);

// Appends one CopyAction per plan entry; on failure the entries read before it stay in plan.
QvResult readJSONCopyCommand(const qvUtf8String& planPath, CopyPlan plan);

// The bytes the run will copy: the denominator of the progress lines.
uint64_t getTotalFilesSize(CopyPlan plan);

// Copies the files of one plan entry, all under progress index index, and adds the entry's result
// under its name to the root of result. Always success.
QvResult copy_and_fillJsonOutput(unsigned long long index, std::shared_ptr<CopyAction> action,
                                 QV_JSON& result);
