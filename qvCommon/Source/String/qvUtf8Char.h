#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One code point held as its UTF-8 bytes (1 to 4 bytes), or no byte at all (the empty character:
// an index past the end, a NUL byte, an unconvertible input).
class qvUtf8Char {
public:
    qvUtf8Char() = default;
    qvUtf8Char(const qvUtf8Char&) = default;
    qvUtf8Char(qvUtf8Char&&) noexcept = default;
    qvUtf8Char& operator=(const qvUtf8Char&) = default;
    qvUtf8Char& operator=(qvUtf8Char&&) noexcept = default;

    // The byte read as one WINDOWS-1251 character: 0x01..0x7F that byte; 0x80..0xFF its UTF-8 form;
    // 0 and 0x98 (undefined in WINDOWS-1251) the empty character.
    qvUtf8Char(char c);
    // One UTF-32 value: empty for 0, surrogates and values above U+10FFFF.
    qvUtf8Char(wchar_t c);
    qvUtf8Char(char32_t c);
    // One UTF-16 unit: empty for 0 and for a lone surrogate.
    qvUtf8Char(char16_t c);

    // The bytes as a byte string.
    std::string Str() const;
    // True when the character is exactly one byte from '0' to '9'.
    bool IsDigit() const;
    // Appends the string's bytes to the character's bytes (the constructors build the character so).
    void AppendString(const std::string& bytes);

    // Small accessors for the users of the type.
    size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

    // Byte-wise comparisons; the other operand is first made a qvUtf8Char.
    bool operator==(const qvUtf8Char& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const qvUtf8Char& other) const { return m_bytes != other.m_bytes; }
    bool operator==(char c) const;
    bool operator!=(char c) const;
    bool operator==(wchar_t c) const;
    bool operator!=(wchar_t c) const;
    bool operator==(char32_t c) const;
    bool operator!=(char32_t c) const;
    bool operator==(char16_t c) const;
    bool operator!=(char16_t c) const;

    // Sets of characters order them by their byte vectors (unsigned bytes, lexicographically).
    bool operator<(const qvUtf8Char& other) const;

private:
    std::vector<unsigned char> m_bytes;
};
