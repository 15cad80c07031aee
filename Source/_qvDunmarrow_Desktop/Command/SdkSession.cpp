/*
 * Starts the SDKs that a command's clip formats call for and undoes the start when one fails. Two
 * flags record which SDKs were begun; refuse() and release() go by them, so an SDK that was not
 * begun is not released.
 */
#include "Command/SdkSession.h"

#include "Command/commandOutcome.h"
#include "Desktop_Utils.h"

#include <string>

bool SdkSession::start(const std::vector<KX_MEDIA_FORMAT>& formats) {
    if (hasFormat(formats, KX_MEDIA_FORMAT_BRAW)) {
        // Set before the call, so a failed start is released too.
        m_brawStarted = true;
        const int code = Desktop_Utils::initBM();
        if (code != 0)
            return refuse("BMD", code);
        m_log.log(QV_LOG_INFO, "BRAW Initialized");
    }
    if (hasFormat(formats, KX_MEDIA_FORMAT_R3D)) {
        m_r3dStarted = true;
        const int code = Desktop_Utils::initR3D();
        if (code != 0)
            return refuse("R3D", code);
        m_log.log(QV_LOG_INFO, "R3D Initialized");
    }
    return true;
}

bool SdkSession::refuse(const char* sdk, int code) {
    const std::string text =
        "Impossible to init " + std::string(sdk) + " ! Code Err : " + std::to_string(code);
    commandOutcome::refuse(m_log, text, commandOutcome::kSdkNotStarted);
    if (m_r3dStarted) {
        Desktop_Utils::releaseR3D();
        m_r3dStarted = false;
    }
    release();
    return false;
}

void SdkSession::release() {
    if (m_brawStarted)
        Desktop_Utils::releaseBM();
    if (m_r3dStarted)
        Desktop_Utils::releaseR3D();
    // Cleared flags make a second release(), such as the destructor's, do nothing.
    m_brawStarted = false;
    m_r3dStarted = false;
}
