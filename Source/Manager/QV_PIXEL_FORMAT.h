#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>

// The pixel format of a caller's output buffer: the channel order in memory and the bits per channel
// (32 = float; 16-bit channels hold 0 to 32768).
class QV_PIXEL_FORMAT {
public:
    enum Value : uint8_t {
        NONE = 0,
        ARGB_8_LOW = 1,
        ARGB_16_LOW = 2,
        ARGB_32_LOW = 3,
        BGRA_8_LOW = 4,
        BGRA_16_LOW = 5,
        BGRA_32_LOW = 6,
        ARGB_8_UP = 7,
        ARGB_16_UP = 8,
        ARGB_32_UP = 9,
        BGRA_16_UP = 10,
        BGRA_32_UP = 11,
        RGBA_8_UP = 12,
        BGRA_8_UP = 13,
        RGB_8_UP = 14,
        NONE_LAST = 15,
    };

    QV_PIXEL_FORMAT() = default;
    constexpr QV_PIXEL_FORMAT(uint8_t value) : m_value(value) {}
    constexpr operator uint8_t() const { return m_value; }

    // The name of the value; a value above 15 in decimal.
    qvUtf8String toString() const;
    // Bytes of one pixel in the caller's buffer; 0 for the values without a layout.
    uint32_t bytesPerPixel() const;

private:
    uint8_t m_value = NONE;
};
