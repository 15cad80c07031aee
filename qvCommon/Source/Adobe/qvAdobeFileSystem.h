#pragma once

#include "Adobe/QV_APP_ENUM.h"
#include "String/qvUtf8String.h"

#include <map>

// Finds the Adobe host's own diagnostics in the current user's folders, for the log zip. Each answer
// maps a short label to an existing file or folder; it is empty when nothing was found or the home
// folder is unknown.
class qvAdobeFileSystem {
public:
    using PathMap = std::map<qvUtf8String, qvUtf8String>;

    // "Plugin Loading.log" of every version folder of the host, labelled by the version folder.
    static PathMap getAdobePluginLoadingFilePath(const QV_APP_ENUM& host);
    // The CEP panel runtime's log ("CEP11"), for Premiere Pro and After Effects only.
    static PathMap getAdobePanelLogsPath(const QV_APP_ENUM& host);
    // The system's diagnostic reports ("All") and the host's crash-reporter databases.
    static PathMap getAdobeCrashFolderPath(const QV_APP_ENUM& host);

private:
    static bool findHome(qvUtf8String& home, const char* functionName);
    static bool hasEntries(const qvUtf8String& folder);
};
