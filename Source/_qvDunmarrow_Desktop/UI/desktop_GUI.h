#pragma once

#include "String/qvUtf8String.h"
#include "UI/TABS_ID.h"

#include <vector>

class zkHost;

// Opens the settings window (started without arguments: fromPanel false). 0 once the window closed,
// 1 when it could not be shown (no display, or wxWidgets would not start).
int DM_launchDunmarrowGUI(bool fromPanel);

// "-uiFromPProPanel": the same window for the panel; the arguments are ignored.
int command_launchDunmarrowGUI_fromPProPanel(const std::vector<qvUtf8String>& arguments);

// Starts wxWidgets, shows the settings window modally, stops wxWidgets; the modal result
// (5100 OK, 5101 Cancel or close box), or -1 when wxWidgets could not start.
int zkHostOpenSettings(zkHost* host, void* unused, TABS_ID firstTab);
