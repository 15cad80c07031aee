#pragma once

#include <cstdint>
#include <string>

// The resolution of a Blackmagic RAW clip.
struct QvResolution {
    uint32_t width = 0;
    uint32_t height = 0;

    // Width, "x", height, in decimal.
    std::string toString() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Two resolutions are equal when their widths and heights are.
inline bool operator==(const QvResolution& a, const QvResolution& b) {
    return a.width == b.width && a.height == b.height;
}
