#pragma once

#include <cstdint>

// The progress lines of one engine run: {{"currentFileIndex": i, "progress": p}} on standard output,
// at most one per interval.
class Progresser {
public:
    int fileCount = 0;
    int fileIndex = 0;
    // Minimum time between two lines, in milliseconds.
    int64_t interval = 40;
    // Earliest time of the next line, in milliseconds of the system clock.
    int64_t nextTime = 0;
    float lastFraction = 0;
    int scale = 100;
    // The current request has reported analysis progress (phase 0).
    bool analysed = false;
    // Share of a request's progress given to the analysis phase.
    float analysisWeight = 0.9f;

    explicit Progresser(int files) : fileCount(files) {}

    void OnFileProgress(int phase, float x);

private:
    float overallFraction(int phase, float x);
};
