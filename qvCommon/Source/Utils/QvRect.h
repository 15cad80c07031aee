#pragma once

#include <cstdint>

// A pixel rectangle; right and bottom are exclusive.
struct QvRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Taken modulo 2^32 when the difference does not fit.
    int32_t width() const { return static_cast<int32_t>(int64_t{right} - left); }
    int32_t height() const { return static_cast<int32_t>(int64_t{bottom} - top); }
};
