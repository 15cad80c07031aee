#pragma once

#include "Trim/KX_MEDIA_FORMAT.h"
#include "Utils/QvLogSite.h"

#include <vector>

// The media SDKs one command needs: the Blackmagic RAW SDK before the R3D SDK, each only when the
// command's list holds a clip of its kind, released in the same order at the end.
class SdkSession {
public:
    explicit SdkSession(const QvLogSite& log) : m_log(log) {}
    ~SdkSession() { release(); }
    SdkSession(const SdkSession&) = delete;
    SdkSession& operator=(const SdkSession&) = delete;

    // False when an SDK did not start: its message is logged and on standard error, and what was started
    // is released.
    bool start(const std::vector<KX_MEDIA_FORMAT>& formats);
    void release();

private:
    bool refuse(const char* sdk, int code);

    QvLogSite m_log;
    bool m_brawStarted = false;
    bool m_r3dStarted = false;
};
