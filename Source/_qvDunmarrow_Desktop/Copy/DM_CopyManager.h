#pragma once

#include "Copy/DM_CopyOperationDelegate.h"
#include "Platform/qvOperation.h"
#include "String/qvUtf8String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// One file copy, run as an operation on a qvOperationQueue so that its progress reports, which print
// the progress lines, arrive on the queue's worker thread.
class DM_CopyManager : public qvOperation {
public:
    enum State : int8_t { kStateNew = 0, kStateCopying = 1, kStateSucceeded = 2, kStateFailed = 3 };

    DM_CopyManager(const qvUtf8String& fromPath, const qvUtf8String& toPath);

    const qvUtf8String& fromPath() const { return m_fromPath; }
    const qvUtf8String& toPath() const { return m_toPath; }

    int8_t state() const { return m_state; }
    void setState(int8_t state) { m_state = state; }
    // 0 on success, -1 on failure, as copyfile(3) answers; -1 until the copy has run, so an operation
    // that never ran does not pass for a successful copy.
    int32_t resultCode() const { return m_resultCode; }
    void setResultCode(int32_t code) { m_resultCode = code; }
    // The errno value behind a failure, 0 otherwise.
    int systemError() const { return m_systemError; }

    std::shared_ptr<DM_CopyOperationDelegate> delegate() const;
    void setDelegate(std::shared_ptr<DM_CopyOperationDelegate> delegate);

    // copyfile(3)'s COPYFILE_ALL | COPYFILE_NOFOLLOW: data, mode, times, ACLs and extended attributes,
    // links copied as links on both sides. The platform copier always copies that way.
    static constexpr uint32_t flags() { return 0xC000F; }

protected:
    void main() override;

private:
    const qvUtf8String m_fromPath;
    const qvUtf8String m_toPath;
    std::atomic<int8_t> m_state{kStateNew};
    std::atomic<int32_t> m_resultCode{-1};
    std::atomic<int> m_systemError{0};
    mutable std::mutex m_delegateMutex;
    std::shared_ptr<DM_CopyOperationDelegate> m_delegate;
};
