/*
 * Builds the ProcessUtils paths from a root that the environment can override; the variable is
 * read again on each call.
 */
#include "Platform/qvPanelFolders.h"

#include <cstdlib>

qvUtf8String qvPanelFolders::extensionsRoot() {
    const char* value = std::getenv(kEnvironmentVariable);
    return chooseRoot(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
}

qvUtf8String qvPanelFolders::chooseRoot(const std::optional<std::string>& environmentValue) {
    // A relative value falls back to the default like an unset one; "/tmp/ext" becomes
    // "/tmp/ext/", while "/" stays as it is.
    if (!environmentValue || environmentValue->empty() || environmentValue->front() != '/')
        return kDefaultExtensionsRoot;
    std::string root = *environmentValue;
    if (root.back() != '/')
        root += '/';
    return root;
}

std::vector<qvUtf8String> qvPanelFolders::processUtilsFolders() {
    const qvUtf8String root = extensionsRoot();
    return {root + "com.tessivane.dunmarrowpanel/ProcessUtils/", root + "DunmarrowPanel/ProcessUtils/"};
}
