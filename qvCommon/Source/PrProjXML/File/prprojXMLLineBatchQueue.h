#pragma once

#include "PrProjXML/File/prprojXMLLineBatch.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

// Hands line batches from the side that reads and claims lines to the side that runs the callbacks, a few
// batches ahead at most; emptied batches go back to the reading side to be filled again.
class prprojXMLLineBatchQueue {
public:
    using Batch = std::unique_ptr<prprojXMLLineBatch>;

    // Reading side. An empty batch to fill; waits while every batch is in flight. Null once stopped.
    Batch empty();
    // Hands a filled batch over; false once the other side has stopped.
    bool push(Batch batch);
    // No more batches; `error` (may be null) is what ended the reading.
    void close(std::exception_ptr error);

    // Callback side. The next filled batch, or null once the queue is closed and drained.
    Batch next();
    // Gives an emptied batch back.
    void recycle(Batch batch);
    // Stops the reading side: its next empty() and push() fail.
    void stop();
    // What ended the reading, if it failed; read after next() returned null.
    std::exception_ptr readingError() const;

private:
    static constexpr size_t kBatches = 4;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_filled;
    std::deque<Batch> m_empty;
    size_t m_made = 0;
    bool m_closed = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
};
