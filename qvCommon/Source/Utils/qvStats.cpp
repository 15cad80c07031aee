/*
 * Keeps running totals instead of the samples themselves. The order is start, addStat per sample,
 * finish, then toString; finish does its work once, and further calls change nothing until start
 * clears the flag.
 */
#include "Utils/qvStats.h"

#include <cmath>
#include <string>

namespace {

std::string formatValue(double value, double scale, bool asIntegers) {
    const double scaled = value * scale;
    if (asIntegers) {
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives "3".
        return std::to_string(std::llround(scaled));
    }
    return qvUtf8String::DoubleToString(scaled, 6);
}

} // namespace

void qvStats::start(bool isThreadSafe) {
    sum = 0;
    sumOfSquares = 0;
    count = 0;
    minValue = kUnset;
    maxValue = kUnset;
    finished = false;
    // Chosen here for the whole run: addStat and finish read it to decide whether to lock.
    threadSafe = isThreadSafe;
}

void qvStats::addStat(uint64_t value) {
    if (threadSafe) {
        std::lock_guard<std::mutex> lock(statsMutex);
        record(value);
    } else {
        record(value);
    }
}

void qvStats::finish() {
    if (threadSafe) {
        std::lock_guard<std::mutex> lock(statsMutex);
        compute();
    } else {
        compute();
    }
}

qvUtf8String qvStats::toString(double scale, bool asIntegers) const {
    if (count == 0) {
        return " No stat recorded ";
    }
    std::string text = "[";
    text.append(formatValue(static_cast<double>(minValue), scale, asIntegers));
    text.append(" ; ").append(formatValue(mean, scale, asIntegers));
    text.append(" \xC2\xB1 ").append(formatValue(standardDeviation, scale, asIntegers));
    text.append(" ; ").append(formatValue(static_cast<double>(maxValue), scale, asIntegers));
    text.append(" ] #").append(std::to_string(count));
    return qvUtf8String(std::move(text));
}

void qvStats::record(uint64_t value) {
    sum += value;
    sumOfSquares += value * value;
    ++count;
    if (minValue == kUnset || value < minValue) {
        minValue = value;
    }
    // The kUnset test is essential here: kUnset is the largest uint64_t, so no first sample could
    // exceed it.
    if (maxValue == kUnset || value > maxValue) {
        maxValue = value;
    }
}

void qvStats::compute() {
    if (finished) {
        return;
    }
    finished = true;
    if (count == 0) {
        mean = -1.0;
        standardDeviation = -1.0;
        return;
    }
    mean = static_cast<double>(sum) / static_cast<double>(count);
    // Mean of squares minus squared mean, in whole numbers: 2, 4, 4, 4, 5, 5, 7, 9 give (232 -
    // 1600 / 8) / 8 = 4, so deviation 2.
    const uint64_t variance = (sumOfSquares - sum * sum / count) / count;
    standardDeviation = std::sqrt(static_cast<double>(variance));
}
