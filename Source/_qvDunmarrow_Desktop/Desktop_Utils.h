#pragma once

#include "String/qvUtf8String.h"
#include "Utils/qvLogging.h"

// Start-up helpers shared by the process entry and the dispatcher.
namespace Desktop_Utils {

// Fills g_config with this build's constants; the first thing main does.
long initGlobal();

// Moves file logging to fileName at the options' level, with the desktop host kind and this
// build's version; does nothing when the options turn logging off.
void activateDesktopFileLogging(const qvUtf8String& fileName);

} // namespace Desktop_Utils
