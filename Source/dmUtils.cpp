/*
 * Gathers the plug-in loading logs and panel logs of one fixed host, Premiere Pro, into a single
 * map for the log zip.
 */
#include "dmUtils.h"

#include "Adobe/QV_APP_ENUM.h"
#include "Adobe/qvAdobeFileSystem.h"

namespace {

void addLabelledPaths(QvLogZipContent& content, const qvUtf8String& hostName,
                      const std::map<qvUtf8String, qvUtf8String>& labelledPaths) {
    for (const auto& [label, path] : labelledPaths) {
        // Appending keeps both paths when the two lookups return the same label, where an
        // assignment would drop the first.
        content[hostName + "/" + label].push_back(path);
    }
}

} // namespace

namespace dmUtils {

QvLogZipContent getFilesOrFolderToAddInLogZip() {
    const QV_APP_ENUM host(QV_APP_PREMIERE_PRO);
    const qvUtf8String hostName = host.toString();
    QvLogZipContent content;
    addLabelledPaths(content, hostName, qvAdobeFileSystem::getAdobePluginLoadingFilePath(host));
    addLabelledPaths(content, hostName, qvAdobeFileSystem::getAdobePanelLogsPath(host));
    return content;
}

} // namespace dmUtils
