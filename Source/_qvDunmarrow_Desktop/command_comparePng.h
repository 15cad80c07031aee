#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// Result when the comparison's result file cannot be written.
constexpr int kComparePngWriteError = 3;

// "-snapshotsComparison": element 1 the input JSON path, element 2 the output JSON path.
// 0 on success, 2 with fewer than 3 elements, kComparePngWriteError when the output is not written.
int command_comparePng(const std::vector<qvUtf8String>& args);
