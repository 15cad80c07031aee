#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

// An exclusive advisory lock held on a lock file (flock), so that two processes doing the same work in
// one folder take turns. The file is created when missing and left in place; a folder is locked as it
// is, so that no file is left. The lock goes with the object, or with the process.
class qvFileLock {
public:
    explicit qvFileLock(qvUtf8String path);
    ~qvFileLock();
    qvFileLock(const qvFileLock&) = delete;
    qvFileLock& operator=(const qvFileLock&) = delete;

    // Waits until no other holder is left; an error when the lock file cannot be opened or locked.
    QvResult lock();
    void unlock();
    bool isLocked() const { return m_fd >= 0; }

private:
    qvUtf8String m_path;
    int m_fd = -1;
};
