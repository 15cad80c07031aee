/*
 * Prepares what one desktop command runs on: the build's constants, file logging, the Blackmagic
 * RAW manager and the R3D SDK. initGlobal has to run before activateDesktopFileLogging, which
 * passes g_config.productVersion on. Each SDK has a start that returns a status and a matching
 * release.
 */
#include "Desktop_Utils.h"

#include "BRAW_Debug_Options.h"
#include "Manager/Manager.h"
#include "Platform/qvPanelFolders.h"
#include "Special_Codecs/R3DSDK.h"
#include "Utils/QvLogSite.h"
#include "dmUtils.h"
#include "qvConfig/QvConfig.h"

qvBRAW_Manager* Global_Manager = nullptr;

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

int initBM() {
    auto* instance = new qvBRAW_Instance(QV_PLUGIN_HALVANE_DESKTOP);
    instance->init();
    // Assigned before init has answered, so a failed start still leaves a manager for releaseBM to
    // delete.
    Global_Manager = new qvBRAW_Manager();
    return Global_Manager->init(instance);
}

void releaseBM() {
    const QvLogSite log("Desktop_Utils", "releaseBM");
    log.log(QV_LOG_INFO, "Releasing BM Lib");
    if (Global_Manager != nullptr) {
        // Must come before the delete: a job still queued would otherwise outlive the manager it
        // works for.
        Global_Manager->FlushQueue(qvBRAW_Request::kAnyQueue);
        delete Global_Manager;
        Global_Manager = nullptr;
    }
    log.log(QV_LOG_INFO, "BM Lib Released");
}

int initR3D() {
    const QvLogSite log("Desktop_Utils", "initR3D");
    int status = R3DSDK::InitializeLibraryNotFound;
    for (const qvUtf8String& folder : qvPanelFolders::processUtilsFolders()) {
        log.log(QV_LOG_INFO, "Loading R3D Library at : ", folder);
        status = R3DSDK::InitializeSdk(folder.c_str(), 0);
        // Only success ends the search, so a later folder's failure replaces an earlier one: 2 and
        // then 1 returns 1.
        if (status == R3DSDK::InitializeOk)
            break;
    }
    return status;
}

void releaseR3D() {
    const QvLogSite log("Desktop_Utils", "releaseR3D");
    log.log(QV_LOG_INFO, "Releasing R3D Lib");
    R3DSDK::FinalizeSdk();
    log.log(QV_LOG_INFO, "R3D Lib Released");
}

} // namespace Desktop_Utils
