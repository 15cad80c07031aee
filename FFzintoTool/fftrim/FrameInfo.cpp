/*
 * Reads a picture's width and height as big-endian 16-bit fields at fixed header offsets, once the
 * packet is known to reach them.
 */
#include "fftrim/FrameInfo.h"

namespace {

// Bytes the header readers need: up to byte 27 (DNxHD) and byte 19 (ProRes).
constexpr int kDnxHeaderSize = 28;
constexpr int kProResHeaderSize = 20;
constexpr uint8_t kDnxFieldCoded = 2;

// The bytes 0x04 0x38 give 0x0438, which is 1080.
int bigEndian16(const uint8_t* data) {
    return (data[0] << 8) | data[1];
}

} // namespace

namespace FrameInfo {

bool parse_dnx_resolution(const uint8_t* data, int size, int* width, int* height) {
    if (data == nullptr || size < kDnxHeaderSize) {
        return false;
    }
    *height = bigEndian16(data + 24);
    *width = bigEndian16(data + 26);
    // A field-coded header gives the height of one field, so 540 becomes 1080.
    if (data[5] & kDnxFieldCoded) {
        *height *= 2;
    }
    return true;
}

bool parse_prores_resolution(const uint8_t* data, int size, int* width, int* height) {
    if (data == nullptr || size < kProResHeaderSize) {
        return false;
    }
    *width = bigEndian16(data + 16);
    *height = bigEndian16(data + 18);
    return true;
}

} // namespace FrameInfo
