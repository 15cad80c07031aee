#pragma once

#include <cstdint>
#include <functional>

// The user data of a trim job: made by the trim, read by the SDK callback. The trim presets result
// to 1; the completion stores the job's final result there (0 = success).
struct TrimJobUserData {
    std::function<int(float)> progress;
    uint64_t reserved = 0;
    int32_t result = 1;
};
