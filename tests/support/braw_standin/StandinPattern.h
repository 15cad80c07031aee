#pragma once

#include "Manager/BlackmagicRawAPI.h"

#include <cstdint>

namespace braw_standin {

// The processed image the stand-in writes: channel c (in memory order) of pixel (x, y) holds
// patternByte(x, y, c), scaled to the format's channel type (times 257 for 16 bits, divided by 255
// for floats); planar formats hold their planes one after the other.
inline uint8_t patternByte(uint32_t x, uint32_t y, uint32_t channel) {
    return static_cast<uint8_t>(x * 16 + y * 64 + channel * 4 + 1);
}

struct FormatLayout {
    uint32_t channels = 0;
    uint32_t channelBytes = 0;
    bool planar = false;
    uint32_t bytesPerPixel() const { return channels * channelBytes; }
};

// The layout of a resource format; no channels for formats the stand-in does not produce.
inline FormatLayout formatLayout(uint32_t format) {
    switch (format) {
    case brawImageFormat::kRgba8:
    case brawImageFormat::kBgra8:
        return {4, 1, false};
    case brawImageFormat::kRgba16:
    case brawImageFormat::kBgra16:
        return {4, 2, false};
    case brawImageFormat::kRgb16:
        return {3, 2, false};
    case brawImageFormat::kRgb16Planes:
        return {3, 2, true};
    case brawImageFormat::kRgbFloat:
        return {3, 4, false};
    case brawImageFormat::kRgbFloatPlanes:
        return {3, 4, true};
    case brawImageFormat::kBgraFloat:
        return {4, 4, false};
    default:
        return {};
    }
}

} // namespace braw_standin
