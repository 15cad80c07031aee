#include "UI/desktop_GUI.h"

#include <iostream>

// A build without the settings window says so and fails.
int DM_launchDunmarrowGUI(bool fromPanel) {
    std::cerr << "Settings window not available in this build" << std::flush;
    return -1;
}

int command_launchDunmarrowGUI_fromPProPanel(const std::vector<qvUtf8String>& args) {
    return DM_launchDunmarrowGUI(true);
}
