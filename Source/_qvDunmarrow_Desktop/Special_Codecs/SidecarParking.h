#pragma once

#include "Platform/qvSignalCleanup.h"
#include "String/qvUtf8String.h"
#include "Utils/QvLogSite.h"
#include "Utils/QvResult.h"

#include <optional>
#include <vector>

// A clip's sidecar file moved to a parked name while the clip is opened and trimmed (the SDK must not
// see it), copied beside the trimmed clip and moved back, also when a signal ends the process meanwhile.
// The parked name, in the sidecar's folder, is kPrefix, this process's id, "-" and the sidecar's name: no
// other file has it, and once this process is gone it tells a later run which file to put back. Neither
// move ever replaces a file. Messages name the sidecar kind ("RMD", "Sidecar") and the clip format ("R3D",
// "BRAW").
class SidecarParking {
public:
    static constexpr const char* kPrefix = ".dmpark-";

    SidecarParking(const char* kind, const char* format, const qvUtf8String& sidecar, const QvLogSite& log);
    ~SidecarParking();
    SidecarParking(const SidecarParking&) = delete;
    SidecarParking& operator=(const SidecarParking&) = delete;

    // Waits until no other run parks a sidecar in the sidecar's folder or trims clip, and keeps other runs
    // waiting so until this object ends. Then, when the sidecar is missing, puts back a parked one of a
    // run that no longer runs; an error when a run that still runs has it parked (one that takes no such
    // turn). Where the folder cannot be read (writable only), the clip's lock alone makes runs take turns:
    // the clip must then be locked, and a missing sidecar is an error, as a parked one cannot be seen.
    QvResult claim(const qvUtf8String& clip);
    bool sidecarExists() const;
    // An error (logged) when writing target would replace the sidecar or take its parked name.
    QvResult checkNotSidecar(const qvUtf8String& target) const;
    // The same for the trimmed clip's sidecar, which must not replace any other file either.
    QvResult checkOutputSidecar(const qvUtf8String& target) const;
    // Moves the sidecar to the parked name once folder (where it lies) is writable; it stays locked there
    // until it is put back. A sidecar that is not a regular file, or whose parked name would be too long,
    // is refused.
    QvResult park(const qvUtf8String& folder);
    // Copies the parked sidecar to target.
    QvResult copyTo(const qvUtf8String& target) const;
    // Moves the parked sidecar back and returns outcome, the action's result so far, with the failure to
    // put it back added (also logged and written to standard error).
    QvResult restore(const QvResult& outcome);

    const qvUtf8String& sidecar() const { return m_sidecar; }
    const qvUtf8String& parked() const { return m_parked; }

    // Puts back the sidecars that runs which no longer run left parked in the folder of each clip (a
    // relative path counts from the current folder); one whose name another file has taken since stays
    // parked and is reported on standard error.
    static void restoreLeftoversBeside(const std::vector<qvUtf8String>& clips);

private:
    // Zero once the folder is open (and locked where it can be), else the reason.
    int lockFolder();
    // Zero once clip is locked, else the reason.
    int lockClip(const qvUtf8String& clip);
    void putBackOnSignal() const;
    QvResult checkNotParkedByALiveRun() const;

    const char* m_kind;
    const char* m_format;
    qvUtf8String m_sidecar;
    qvUtf8String m_parked;
    QvLogSite m_log;
    int m_lock = -1;
    int m_folderLock = -1;
    int m_clipLock = -1;
    // Last: gone before what it uses.
    std::optional<qvSignalCleanup> m_putBackOnSignal;
};
