#pragma once

#include "Manager/BlackmagicRawAPI.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace braw_standin {

class Job;

// The SDK's worker: one thread that runs submitted jobs in order and calls the codec's callback.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setCallback(IBlackmagicRawCallback* callback) { m_callback = callback; }
    IBlackmagicRawCallback* callback() const { return m_callback; }

    // Takes a reference of the job until it has run. A job that fails flushes is held back: it runs
    // only when the engine stops, so that its callbacks come after the failed flush has returned.
    void submit(Job* job);
    // Returns once every submitted job and its callbacks have returned; fails on the worker itself, and
    // at once with the failure of a job held back.
    HRESULT flush();

private:
    void loop();

    std::atomic<IBlackmagicRawCallback*> m_callback{nullptr};
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_idle;
    std::deque<Job*> m_queue;
    std::deque<Job*> m_held;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace braw_standin
