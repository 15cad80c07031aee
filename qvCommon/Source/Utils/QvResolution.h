#pragma once

#include <cstdint>

// The resolution of a Blackmagic RAW clip.
struct QvResolution {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Two resolutions are equal when their widths and heights are.
inline bool operator==(const QvResolution& a, const QvResolution& b) {
    return a.width == b.width && a.height == b.height;
}
