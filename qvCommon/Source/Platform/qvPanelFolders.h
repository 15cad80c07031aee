#pragma once

#include "String/qvUtf8String.h"

#include <optional>
#include <string>
#include <vector>

// The folders of the panel's installation where the media SDKs lie beside this process. The root
// of the panel extensions is "/Library/Application Support/Adobe/CEP/extensions/", or the value of
// DUNMARROW_CEP_EXTENSIONS when that is set, non-empty and absolute (a Linux machine has no such
// system folder, and tests point it at a temporary one).
class qvPanelFolders {
public:
    static constexpr const char* kDefaultExtensionsRoot =
        "/Library/Application Support/Adobe/CEP/extensions/";
    static constexpr const char* kEnvironmentVariable = "DUNMARROW_CEP_EXTENSIONS";

    // The root, ending with '/'.
    static qvUtf8String extensionsRoot();
    // The choice for a given value of the variable (none when it is not set).
    static qvUtf8String chooseRoot(const std::optional<std::string>& environmentValue);
    // The "ProcessUtils" folders under the panel's bundle-identifier name, then under its plain name,
    // each ending with '/'.
    static std::vector<qvUtf8String> processUtilsFolders();
};
