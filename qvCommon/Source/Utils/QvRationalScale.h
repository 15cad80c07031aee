#pragma once

#include <cstdint>

// A scale factor: `scale` itself, or numerator / denominator when `scale` is 0.0.
struct QvRationalScale {
    float scale = 0.0f;
    int32_t numerator = 0;
    uint32_t denominator = 1;
};
