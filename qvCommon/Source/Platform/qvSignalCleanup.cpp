#include "Platform/qvSignalCleanup.h"

#include <csignal>
#include <future>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Never destroyed: a signal may come while the process ends.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<const std::function<void()>*> cleanups;
};

Registry& registry() {
    static Registry* const kRegistry = new Registry;
    return *kRegistry;
}

// Ends the process as the signal would have: its default action, then (had it been caught) 128 + signal.
[[noreturn]] void endWith(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

[[noreturn]] void runCleanupsOnSignal(sigset_t signals, std::promise<void> started) {
    started.set_value();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    // Kept to the end: no thread changes what the clean-ups undo once they have run.
    registry().mutex.lock();
    const std::vector<const std::function<void()>*>& cleanups = registry().cleanups;
    for (auto cleanup = cleanups.rbegin(); cleanup != cleanups.rend(); ++cleanup) {
        try {
            (**cleanup)();
        } catch (...) {
            // The other clean-ups still run.
        }
    }
    endWith(signal);
}

} // namespace

void qvSignalCleanup::install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset(&signals, signal);
        }
        if (sigisemptyset(&signals))
            return;
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        // Returns once the thread runs: a child forked while it still starts (the module probe's) would
        // inherit the allocator's locks that it holds then, and wait for them for good.
        std::promise<void> started;
        std::future<void> running = started.get_future();
        std::thread(runCleanupsOnSignal, signals, std::move(started)).detach();
        running.wait();
    });
}

qvSignalCleanup::qvSignalCleanup(std::function<void()> cleanup) : m_cleanup(std::move(cleanup)) {
    const std::unique_lock<std::recursive_mutex> held = hold();
    registry().cleanups.push_back(&m_cleanup);
}

qvSignalCleanup::~qvSignalCleanup() {
    const std::unique_lock<std::recursive_mutex> held = hold();
    std::erase(registry().cleanups, &m_cleanup);
}

std::unique_lock<std::recursive_mutex> qvSignalCleanup::hold() {
    return std::unique_lock<std::recursive_mutex>(registry().mutex);
}
