#pragma once

#include "String/qvUtf8String.h"

#include <cstddef>
#include <cstdint>

// Copies at most N - 1 bytes of the text, cut at a UTF-8 character boundary, and zero-fills the rest.
template <size_t N>
void zkSetText(char (&field)[N], const char* text) {
    size_t size = 0;
    while (text != nullptr && text[size] != '\0')
        ++size;
    size_t count = size < N - 1 ? size : N - 1;
    while (count > 0 && count < size && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
        --count;
    for (size_t i = 0; i < N; ++i)
        field[i] = i < count ? text[i] : '\0';
}

// The tone curve of one gamma.
class zkGammaControlsValues {
public:
    float saturation = 1.0f;
    float contrast = 0.5f;
    float midpoint = 0.41f;
    float highlight = 1.0f;
    float shadow = 1.0f;
    float whiteLvl = 1.0f;
    float blackLvl = 0.0f;
    bool useVideoBlackLvl = false;
};

// The settings the SDK applies per clip; the tone curve is in force only with the custom gamma.
class zkClipAttributes {
public:
    static constexpr const char* kCustomGamma = "Blackmagic Design Custom";

    uint16_t colorScience = 4;
    char gamut[64];
    bool gamutCompressionEnabled = false;
    char gamma[64];
    zkGammaControlsValues gammaControls;
    bool highlightRecovery = false;
    char lut[12];

    zkClipAttributes();
    bool hasCustomGamma() const;
};

// The settings the SDK applies per frame.
class zkFrameAttributes {
public:
    uint32_t iso = 800;
    uint32_t colorTemp = 5500;
    int16_t tint = 10;
    float exposure = 0.0f;
};

// The colour settings of a decode; the two records are in force only when the flag is set.
class zkAttributes {
public:
    bool useClipAndFrameAttributes = false;
    zkClipAttributes clipAttributes;
    zkFrameAttributes frameAttributes;
    char timecode[12];

    zkAttributes();

    static qvUtf8String toStr(const zkAttributes& attributes);
};

// Exact float comparisons (a NaN equals nothing); texts up to their terminator.
bool operator==(const zkGammaControlsValues& a, const zkGammaControlsValues& b);
bool operator==(const zkFrameAttributes& a, const zkFrameAttributes& b);
// The tone curves are compared only when the left operand's gamma is the custom one.
bool operator==(const zkClipAttributes& a, const zkClipAttributes& b);
// Records whose flags are both false are equal; the timecode is never compared.
bool operator==(const zkAttributes& a, const zkAttributes& b);
