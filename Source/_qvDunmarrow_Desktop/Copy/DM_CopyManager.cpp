/*
 * Runs one file copy as a queue operation, passing the copier's reports to DM_CopyProgress and
 * keeping the outcome in atomics that another thread can read. The delegate has its own mutex, as
 * a shared pointer is not atomic.
 */
#include "Copy/DM_CopyManager.h"

#include "Copy/copyFileOSX.h"
#include "Platform/qvFileCopier.h"

#include <utility>

DM_CopyManager::DM_CopyManager(const qvUtf8String& fromPath, const qvUtf8String& toPath)
    : m_fromPath(fromPath), m_toPath(toPath) {}

std::shared_ptr<DM_CopyOperationDelegate> DM_CopyManager::delegate() const {
    std::lock_guard<std::mutex> lock(m_delegateMutex);
    return m_delegate;
}

void DM_CopyManager::setDelegate(std::shared_ptr<DM_CopyOperationDelegate> delegate) {
    std::lock_guard<std::mutex> lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void DM_CopyManager::main() {
    // Taken once, so the start and finish messages go to the same delegate even if setDelegate is
    // called meanwhile.
    const std::shared_ptr<DM_CopyOperationDelegate> observer = delegate();
    if (observer) {
        observer->copyOperationWillStart(*this);
    }
    setState(kStateCopying);
    const int error =
        qvFileCopier::copy(m_fromPath.Str(), m_toPath.Str(), [this](const qvFileCopier::Status& status) {
            return DM_CopyProgress(status.what, status.stage, status, m_fromPath.c_str(), m_toPath.c_str(),
                                   this);
        });
    // Error and result code are stored before the state, so whoever sees a finished state also
    // finds them.
    m_systemError = error;
    setResultCode(error == 0 ? 0 : -1);
    setState(error == 0 ? kStateSucceeded : kStateFailed);
    if (observer) {
        observer->copyOperationDidFinish(*this);
    }
}
