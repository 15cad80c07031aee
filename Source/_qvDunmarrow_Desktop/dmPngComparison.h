#pragma once

#include "String/qvUtf8String.h"

#include <cstddef>
#include <cstdint>

// What one pass over two RGB buffers found. Counts and indices are bytes, not pixels.
struct RgbDifference {
    uint64_t differingBytes = 0;
    int maxDiff = 0;
    // First byte index at which maxDiff occurs.
    uint64_t maxDiffIndex = 0;
};

// Images whose largest byte difference stays below this count as the same.
constexpr int kPngSameMaxDiff = 6;

// One linear pass over byteCount bytes of both buffers.
RgbDifference compareRgbBytes(const unsigned char* first, const unsigned char* second, size_t byteCount);

// Loads both files as PNG and compares their RGB bytes; true when they count as the same.
// details tells why they differ; it is left untouched when the images are byte-identical.
bool compareImagesPng(const qvUtf8String& path1, const qvUtf8String& path2, qvUtf8String& details);
