#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <string>

// The product version in four bytes; major 255 marks a version that is not known.
struct QvVersion {
    static constexpr uint8_t kUnknownMajor = 255;

    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    uint8_t beta = 0;

    // "2.3.3", "2.3.3.beta2", or "Unknown Version. Infos : 1.4" when major is 255.
    qvUtf8String toString() const;
    // The same text, each byte widened to one wide character.
    std::wstring toWstring() const;
};
