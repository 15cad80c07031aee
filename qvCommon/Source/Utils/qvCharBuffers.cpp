/*
 * Moves text between raw character buffers and qvUtf8String. Cuts count bytes, not characters.
 */
#include "Utils/qvCharBuffers.h"

#include <algorithm>
#include <cstring>
#include <string>

void CharNull(char* buffer, size_t n) {
    std::memset(buffer, 0, n);
}

void CharCopyChar(const char* src, size_t srcLen, char* dst, size_t dstLen) {
    if (dstLen == 0) {
        return;
    }
    const size_t copied = std::min(srcLen, dstLen - 1);
    std::memcpy(dst, src, copied);
    // Clears the whole tail, so no old bytes remain behind the text; CopyStrCharToCharArray writes
    // just one zero.
    std::memset(dst + copied, 0, dstLen - copied);
}

void qvStringCopyChar(const qvUtf8String& text, char* dst, size_t dstLen) {
    CharCopyChar(text.c_str(), text.Size(), dst, dstLen);
}

size_t CopyStrCharToCharArray(const char* src, char* dst, size_t dstLen) {
    const size_t length = std::strlen(src);
    if (dstLen > 0) {
        const size_t copied = std::min(length, dstLen - 1);
        std::memcpy(dst, src, copied);
        dst[copied] = '\0';
    }
    // A result of dstLen or more tells the caller the text was cut: 10 with dstLen 8 means seven
    // bytes were copied.
    return length;
}

qvUtf8String UTF16UShorttoQvString(const uint16_t* text) {
    std::u16string units;
    for (; *text != 0; ++text) {
        units.push_back(static_cast<char16_t>(*text));
    }
    return qvUtf8String(units);
}
