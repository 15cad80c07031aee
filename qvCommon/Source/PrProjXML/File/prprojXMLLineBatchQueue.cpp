/*
 * Circulates a fixed set of batches between a reading side and a callback side, so a slow callback
 * side holds the reader back instead of letting memory grow. The reader loops over empty() and
 * push() and ends with close(); the other side loops over next() and recycle(). One mutex guards
 * all the state, and both sides wait on one condition variable, hence notify_all.
 */
#include "PrProjXML/File/prprojXMLLineBatchQueue.h"

#include <utility>

prprojXMLLineBatchQueue::Batch prprojXMLLineBatchQueue::empty() {
    std::unique_lock lock(m_mutex);
    // Batches are made on demand: the wait below is reached only when none is spare and kBatches
    // exist, or after a stop.
    if (!m_stopped && m_empty.empty() && m_made < kBatches) {
        ++m_made;
        return std::make_unique<prprojXMLLineBatch>();
    }
    m_changed.wait(lock, [this] { return m_stopped || !m_empty.empty(); });
    if (m_stopped)
        return nullptr;
    Batch batch = std::move(m_empty.front());
    m_empty.pop_front();
    return batch;
}

bool prprojXMLLineBatchQueue::push(Batch batch) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_filled.push_back(std::move(batch));
    }
    m_changed.notify_all();
    return true;
}

void prprojXMLLineBatchQueue::close(std::exception_ptr error) {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_error = std::move(error);
    }
    m_changed.notify_all();
}

prprojXMLLineBatchQueue::Batch prprojXMLLineBatchQueue::next() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || !m_filled.empty(); });
    // Filled batches are still handed out after close(), so null means closed and drained.
    if (m_filled.empty())
        return nullptr;
    Batch batch = std::move(m_filled.front());
    m_filled.pop_front();
    return batch;
}

void prprojXMLLineBatchQueue::recycle(Batch batch) {
    // The caller alone owns the batch here, so clearing it needs no lock.
    batch->clear();
    {
        const std::lock_guard lock(m_mutex);
        m_empty.push_back(std::move(batch));
    }
    m_changed.notify_all();
}

void prprojXMLLineBatchQueue::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

std::exception_ptr prprojXMLLineBatchQueue::readingError() const {
    const std::lock_guard lock(m_mutex);
    return m_error;
}
