#pragma once

#include <wx/string.h>

// Starts wxWidgets inside a process that is not a wxWidgets application (no main loop of its own).
// False when an application already runs and force is false, or when wxWidgets cannot start; then
// *failure (when given) holds the reason wxWidgets gave, or is empty.
bool wxStart(bool force, bool restart, bool setAppInfo, bool skipOnInit, const char* appName,
             const char* vendorName, wxString* failure = nullptr);

// Shuts wxWidgets down again; nothing when it is not running. Always true.
bool wxEnd();
