#pragma once

#include <atomic>

// One unit of work for a qvOperationQueue, the stand-in for a non-concurrent NSOperation:
// subclasses override main(); a cancelled operation that has not started never runs it.
class qvOperation {
public:
    virtual ~qvOperation() = default;

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Called once by the queue on its worker thread.
    void start();

protected:
    virtual void main() = 0;

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
};
