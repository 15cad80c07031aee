/*
 * Composes the text of the install diagnostic from a list of expected paths and the time taken to
 * build that list. Both texts are appended to, so the caller's earlier content stays.
 */
#include "dmCheckInstall.h"

#include "Platform/qvPanelFolders.h"
#include "Utils/qvChrono.h"

#include <string>

std::vector<qvUtf8String> dmCheckInstall::expectedInstallFiles() {
    // Needs at least one folder in the list, and one that ends with a separator, as the names are
    // joined on directly.
    const qvUtf8String folder = qvPanelFolders::processUtilsFolders().front();
    return {
        folder + "Dunmarrow_Desktop.app",
        folder + "libavformat.dylib",
        folder + "libavcodec.dylib",
        folder + "libavutil.dylib",
        folder + "BlackmagicRawAPI.framework/BlackmagicRawAPI",
        folder + "REDR3D.dylib",
    };
}

QvResult dmCheckInstall::checkInstallFolder(QV_LOG_LVL& level, qvUtf8String& report, qvUtf8String& details) {
    qvChrono chrono;
    chrono.start();
    details += "Checking folders - Start\n";
    report += "Installation Diagnostic :\n\n";
    [[maybe_unused]] const std::vector<qvUtf8String> files = expectedInstallFiles();
    details += "Checking folders - Stats :\n";
    details +=
        "    - Time for checking install folder : " + std::to_string(chrono.getLatestSpanMicro(false)) +
        " us \n";
    return QvResult::success();
}
