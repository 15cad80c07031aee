/*
 * Runs jobs one at a time on a single thread, in submission order, with the lock released during
 * each run so that a callback can submit more. Jobs set to fail a flush wait in a second list
 * until destruction, when they join the end of the queue and run before the thread is joined.
 */
#include "StandinEngine.h"

#include "StandinJobs.h"

namespace braw_standin {

// The thread is the last member declared, so the mutex, conditions and queues exist before loop()
// touches them.
Engine::Engine() : m_thread([this] { loop(); }) {}

Engine::~Engine() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.insert(m_queue.end(), m_held.begin(), m_held.end());
        m_held.clear();
        m_stop = true;
    }
    m_workAvailable.notify_all();
    m_thread.join();
}

void Engine::submit(Job* job) {
    job->AddRef();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        (job->flushFailure() == S_OK ? m_queue : m_held).push_back(job);
    }
    m_workAvailable.notify_one();
}

HRESULT Engine::flush() {
    // On the worker the current job would be waiting for its own end.
    if (std::this_thread::get_id() == m_thread.get_id())
        return E_FAIL;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_held.empty())
        return m_held.front()->flushFailure();
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    return S_OK;
}

void Engine::loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_workAvailable.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        Job* job = m_queue.front();
        m_queue.pop_front();
        // Set under the same lock as the pop, so flush() cannot see an empty queue while this job
        // is still running.
        m_busy = true;
        lock.unlock();
        job->run(m_callback.load());
        job->Release();
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

} // namespace braw_standin
