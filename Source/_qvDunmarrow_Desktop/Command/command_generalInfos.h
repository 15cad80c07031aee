#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// "-info": prints the version and every mounted volume as one line of compact JSON; always 0.
int command_generalInfos(const std::vector<qvUtf8String>& args);
