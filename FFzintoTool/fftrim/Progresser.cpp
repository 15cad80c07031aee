/*
 * Turns the progress of one phase of one file into a fraction of the whole run and prints it, at
 * most once per interval. The fraction depends on whether phase 0 was seen before phase 1, which
 * analysed remembers between calls.
 */
#include "fftrim/Progresser.h"

#include <chrono>
#include <cstdio>

namespace {

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

void Progresser::OnFileProgress(int phase, float x) {
    const int64_t now = nowMilliseconds();
    // A call that comes too early returns before overallFraction, so it changes neither
    // lastFraction nor analysed.
    if (now < nextTime) {
        return;
    }
    const float fraction = overallFraction(phase, x);
    printf("{{\"currentFileIndex\": %i, \"progress\": %i}}\n", fileIndex, static_cast<int>(scale * fraction));
    // Output to a pipe is buffered in blocks; without the flush a reading process would get the
    // lines late.
    fflush(stdout);
    nextTime = now + interval;
}

float Progresser::overallFraction(int phase, float x) {
    if (phase != 0 && phase != 1) {
        return lastFraction;
    }
    // A run without requests is complete from the start.
    if (fileCount <= 0) {
        lastFraction = 1.0f;
        return lastFraction;
    }
    const float count = static_cast<float>(fileCount);
    const float index = static_cast<float>(fileIndex);
    if (phase == 0) {
        analysed = true;
        // For file index 1 of 4 at x = 0.5: (0.45 + 1) / 4 = 0.3625, printed as 36.
        lastFraction = (x * analysisWeight + index) / count;
    } else if (analysed) {
        // Phase 1 fills the remaining tenth: index 1 of 4 at x = 0.5 gives (0.05 + 1 + 0.9) / 4 =
        // 0.4875, printed as 48.
        lastFraction = ((1.0f - analysisWeight) * x + index + analysisWeight) / count;
    } else {
        lastFraction = (index + x) / count;
    }
    return lastFraction;
}
