/*
 * Measures spans between steady-clock readings, unaffected by changes to the system time.
 */
#include "Utils/qvChrono.h"

#include <chrono>

void qvChrono::start() {
    startTime = now();
    notStarted = false;
}

int64_t qvChrono::getLatestSpanMicro(bool restart) {
    return getLatestSpanNano(restart) / 1000;
}

int64_t qvChrono::getLatestSpanNano(bool restart) {
    // One reading ends this span and starts the next, so no time is lost between restarts.
    const int64_t current = now();
    const int64_t span = notStarted ? 0 : current - startTime;
    if (restart) {
        startTime = current;
    }
    return span;
}

int64_t qvChrono::now() {
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
}
