#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// "-tessivane_trim" [-logLevel N] ACTIONS RESULT: trims every R3D and BRAW clip of the JSON action list in
// file order, printing progress lines, and writes one result object per action. 0 once the actions
// were read (whatever the trims gave); 2 too few arguments; -1 unreadable action file; -2 an SDK did not
// start; -3 the result file could not be written.
int command_trim(const std::vector<qvUtf8String>& args);
