#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvLogSite.h"
#include "Utils/QvResult.h"

// A clip's sidecar file moved to a parked name while the clip is opened and trimmed (the SDK must not
// see it), copied beside the trimmed clip and moved back. Messages name the sidecar kind ("RMD",
// "Sidecar") and the clip format ("R3D", "BRAW").
class SidecarParking {
public:
    SidecarParking(const char* kind, const char* format, const qvUtf8String& sidecar,
                   const qvUtf8String& parked, const QvLogSite& log);

    // A parked file left by an interrupted run whose sidecar is missing goes back first; then whether the
    // sidecar exists.
    bool findSidecar();
    // Moves the sidecar to the parked name once folder (where it lies) is writable.
    QvResult park(const qvUtf8String& folder);
    // Copies the parked sidecar to target.
    QvResult copyTo(const qvUtf8String& target) const;
    // Moves the parked sidecar back; a failure is logged and written to standard error.
    void restore() const;

    const qvUtf8String& sidecar() const { return m_sidecar; }
    const qvUtf8String& parked() const { return m_parked; }

private:
    const char* m_kind;
    const char* m_format;
    qvUtf8String m_sidecar;
    qvUtf8String m_parked;
    QvLogSite m_log;
};
