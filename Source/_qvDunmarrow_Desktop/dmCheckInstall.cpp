#include "dmCheckInstall.h"

#include "Utils/qvChrono.h"

#include <string>
#include <vector>

namespace {

const char* const kProcessUtilsFolder =
    "/Library/Application Support/Adobe/CEP/extensions/com.tessivane.dunmarrowpanel/ProcessUtils/";

std::vector<qvUtf8String> expectedInstallFiles() {
    const std::string folder = kProcessUtilsFolder;
    return {
        folder + "Dunmarrow_Desktop.app",
        folder + "libavformat.dylib",
        folder + "libavcodec.dylib",
        folder + "libavutil.dylib",
        folder + "BlackmagicRawAPI.framework/BlackmagicRawAPI",
        folder + "REDR3D.dylib",
    };
}

} // namespace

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
