#pragma once

#include "String/qvUtf8String.h"
#include "qvConfig/QvVersion.h"

#include <cstdint>

// The product's built-in constants. Until setBuildValues runs (first thing in main) it holds
// version 0.0.0, build number -1 and empty texts.
class QvConfig {
public:
    QvVersion productVersion;
    int64_t buildNumber = -1;
    qvUtf8String productName;
    qvUtf8String supportEmail;
    qvUtf8String productName2;
    qvUtf8String productWebPage;
    qvUtf8String productFolderName;
    qvUtf8String optionsIniFileName;
    qvUtf8String commandFileName;
    // Empty selects the folder name "Logs".
    qvUtf8String logFolderName;

    // Fills every field with this build's values; logFolderName stays empty.
    void setBuildValues();
};

// Written once at start-up on the main thread, read everywhere afterwards.
extern QvConfig g_config;
