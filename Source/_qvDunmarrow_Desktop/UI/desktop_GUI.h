#pragma once

#include "String/qvUtf8String.h"

#include <vector>

// Opens the settings window modally; the result is the program's exit status when it was started
// without arguments. fromPanel tells whether the Premiere Pro panel asked for it.
int DM_launchDunmarrowGUI(bool fromPanel);

// "-uiFromPProPanel": the settings window opened from the panel; the arguments are ignored.
int command_launchDunmarrowGUI_fromPProPanel(const std::vector<qvUtf8String>& args);
