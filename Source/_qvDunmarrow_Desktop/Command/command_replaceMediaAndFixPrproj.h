#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// "-replaceMediaAndFixPrproj" inputProject outputProject actionsFile resultFile ["test"]: rewrites the
// project onto replaced media as the fix-action file asks, writes each action's outcome to the result
// file and the rewritten project to the output, printing progress lines. 0 when done or when the action
// file asks for nothing; 2 with fewer than four paths or when an old temporary file cannot be removed;
// 1 for every other failure, with its message on standard error. The input project is never written:
// an output project or result file that is the input itself is refused. Runs one at a time per user:
// the run holds a lock file in the cache folder, whose temporary files it reuses.
int command_replaceMediaAndFixPrproj(const std::vector<qvUtf8String>& args);
