#include "Desktop_Utils.h"

#include "BRAW_Debug_Options.h"
#include "dmUtils.h"
#include "qvConfig/QvConfig.h"

namespace Desktop_Utils {

long initGlobal() {
    g_config.setBuildValues();
    return 0;
}

void activateDesktopFileLogging(const qvUtf8String& fileName) {
    const QV_LOG_LVL level = BRAWDebugOptions::getDebugOptions()->loggingLevel;
    if (level == QV_LOG_DESACTIVATED) {
        return;
    }
    g_logger.activateFileLogging(level, fileName, QV_APP_ENUM(QV_APP_DESKTOP), g_config.productVersion,
                                 dmUtils::getFilesOrFolderToAddInLogZip, true);
}

} // namespace Desktop_Utils
