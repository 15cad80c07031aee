#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <mutex>

// Accumulates unsigned samples for a mean and a standard deviation; locks its own mutex only when
// started thread-safe.
class qvStats {
public:
    static constexpr uint64_t kUnset = UINT64_MAX;

    uint64_t sum = 0;
    uint64_t sumOfSquares = 0; // wraps on overflow
    uint64_t count = 0;
    uint64_t minValue = kUnset;
    uint64_t maxValue = kUnset;
    double mean = 0.0;
    double standardDeviation = 0.0;
    bool finished = false;
    bool threadSafe = false;
    std::mutex statsMutex;

    // Clears the samples; mean and deviation keep their values until finish().
    void start(bool isThreadSafe);
    void addStat(uint64_t value);
    // Computes mean and deviation once; both are -1 without samples.
    void finish();
    // "[min ; mean ± deviation ; max ] #count", each value times scale.
    qvUtf8String toString(double scale, bool asIntegers) const;

private:
    void record(uint64_t value);
    void compute();
};
