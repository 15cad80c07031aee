#pragma once

#include <cstdint>

// A steady-clock stopwatch; every span reads 0 until start() runs.
class qvChrono {
public:
    bool notStarted = true;
    int64_t startTime = 0; // steady-clock time in nanoseconds

    void start();
    // Microseconds since the start; with restart the start moves to now (even while not started).
    int64_t getLatestSpanMicro(bool restart);
    int64_t getLatestSpanNano(bool restart);

private:
    static int64_t now();
};
