#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// "-getProjectInfos" optionsPath [mode]: converts the project named by the options file to a plain XML
// file in the cache folder, analyses it (printing progress lines) and writes the three result files.
// Mode "test" ("test2") re-analyses the XML of an earlier run with the options file
// "projectInfos_Options.json" ("projectInfos_Options_ForControl.json") of the cache folder.
// 0 when the three files are written; 1 missing options file, no cache folder or failed conversion;
// 2 fewer than two arguments, a failed analysis (unreadable XML, exception) or an unwritten result
// file; 3 unreadable options.
int command_getProjectInfos(const std::vector<qvUtf8String>& args);
