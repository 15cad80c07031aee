/*
 * Translates a pixel format value into its name and its size in bytes per pixel through one table.
 */
#include "Manager/QV_PIXEL_FORMAT.h"

#include <string>

namespace {

struct FormatRow {
    const char* name;
    uint32_t bytesPerPixel;
};

// The format value is the row index, so rows must keep their order: value 2 gives ARGB_16_LOW,
// four 2-byte channels, 8 bytes.
constexpr FormatRow kFormats[] = {
    {"-NONE-", 0},     {"ARGB_8_LOW", 4},  {"ARGB_16_LOW", 8},  {"ARGB_32_LOW", 16},
    {"BGRA_8_LOW", 4}, {"BGRA_16_LOW", 8}, {"BGRA_32_LOW", 16}, {"ARGB_8_UP", 4},
    {"ARGB_16_UP", 8}, {"ARGB_32_UP", 16}, {"BGRA_16_UP", 8},   {"BGRA_32_UP", 16},
    {"RGBA_8_UP", 4},  {"BGRA_8_UP", 4},   {"RGB_8_UP", 3},     {"-NONE-", 0},
};

constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

} // namespace

qvUtf8String QV_PIXEL_FORMAT::toString() const {
    // Values past the table print as numbers: 16 gives "16".
    return m_value < kFormatCount ? qvUtf8String(kFormats[m_value].name)
                                  : qvUtf8String(std::to_string(m_value));
}

uint32_t QV_PIXEL_FORMAT::bytesPerPixel() const {
    return m_value < kFormatCount ? kFormats[m_value].bytesPerPixel : 0;
}
