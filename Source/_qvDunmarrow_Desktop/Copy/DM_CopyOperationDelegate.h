#pragma once

class DM_CopyManager;

// Told when a copy operation starts and ends, on the operation's worker thread.
// Both messages are optional: the defaults do nothing.
class DM_CopyOperationDelegate {
public:
    virtual ~DM_CopyOperationDelegate() = default;

    virtual void copyOperationWillStart(DM_CopyManager& operation) {}
    virtual void copyOperationDidFinish(DM_CopyManager& operation) {}
};
