#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"
#include "Utils/qvLogging.h"

#include <vector>

// Install diagnostic of the panel's "ProcessUtils" folder.
class dmCheckInstall {
public:
    // Lists the files the panel ships beside this process and reports how long that took; the
    // files themselves are not checked. Always success.
    static QvResult checkInstallFolder(QV_LOG_LVL& level, qvUtf8String& report, qvUtf8String& details);
    // The files the panel ships beside this process, in its first "ProcessUtils" folder.
    static std::vector<qvUtf8String> expectedInstallFiles();
};
