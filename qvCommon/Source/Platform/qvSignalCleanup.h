#pragma once

#include <functional>
#include <mutex>

// A clean-up that runs when SIGTERM, SIGINT or SIGHUP ends the process while the object lives. A signal
// handler may neither take a lock nor touch files safely, so once install() has run the signals are
// blocked in every thread and a thread of their own waits for them: it runs the clean-ups of that moment,
// the last registered first, then ends the process with the signal's default action. A signal ignored
// when the process started (a run under nohup) stays ignored.
class qvSignalCleanup {
public:
    // Blocks the signals in the calling thread and so in every thread it starts afterwards, and starts
    // the thread that waits for them. Before any other thread starts; once per process.
    static void install();

    explicit qvSignalCleanup(std::function<void()> cleanup);
    ~qvSignalCleanup();
    qvSignalCleanup(const qvSignalCleanup&) = delete;
    qvSignalCleanup& operator=(const qvSignalCleanup&) = delete;

    // While held, no clean-up runs: held around a change of what a clean-up undoes, so that a signal sees
    // the change whole or not at all. Held by a thread that may already hold it.
    static std::unique_lock<std::recursive_mutex> hold();

private:
    std::function<void()> m_cleanup;
};
