/*
 * Builds one character from a byte, a UTF-16 unit or a UTF-32 value by making its UTF-8 bytes and
 * appending them to an empty vector. Comparisons with other kinds convert the operand the same way
 * and then compare bytes, so an operand that has no UTF-8 form compares as the empty character.
 */
#include "String/qvUtf8Char.h"

#include "String/qvString.h"

#include <algorithm>
#include <cstring>

namespace {

std::string charToUtf8(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b == 0)
        return {};
    if (b < 0x80)
        return std::string(1, c);
    // AnsiToUtf8 reads up to a NUL, so the byte needs its own terminator; 0xC6 gives the bytes D0
    // 96.
    const char text[2] = {c, '\0'};
    return qvString::AnsiToUtf8(text);
}

std::string utf32ToUtf8(char32_t c) {
    const wchar_t text[2] = {static_cast<wchar_t>(c), 0};
    return qvString::Utf32ToUtf8(text);
}

std::string utf16ToUtf8(char16_t c) {
    const char16_t text[2] = {c, 0};
    return qvString::Utf16ToUtf8(text);
}

} // namespace

qvUtf8Char::qvUtf8Char(char c) {
    AppendString(charToUtf8(c));
}
qvUtf8Char::qvUtf8Char(wchar_t c) {
    AppendString(utf32ToUtf8(static_cast<char32_t>(c)));
}
qvUtf8Char::qvUtf8Char(char32_t c) {
    AppendString(utf32ToUtf8(c));
}
qvUtf8Char::qvUtf8Char(char16_t c) {
    AppendString(utf16ToUtf8(c));
}

std::string qvUtf8Char::Str() const {
    return std::string(m_bytes.begin(), m_bytes.end());
}

bool qvUtf8Char::IsDigit() const {
    return m_bytes.size() == 1 && m_bytes[0] >= '0' && m_bytes[0] <= '9';
}

void qvUtf8Char::AppendString(const std::string& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

bool qvUtf8Char::operator==(char c) const {
    return *this == qvUtf8Char(c);
}
bool qvUtf8Char::operator!=(char c) const {
    return !(*this == c);
}
bool qvUtf8Char::operator==(wchar_t c) const {
    return *this == qvUtf8Char(c);
}
bool qvUtf8Char::operator!=(wchar_t c) const {
    return !(*this == c);
}
bool qvUtf8Char::operator==(char32_t c) const {
    return *this == qvUtf8Char(c);
}
bool qvUtf8Char::operator!=(char32_t c) const {
    return !(*this == c);
}
bool qvUtf8Char::operator==(char16_t c) const {
    return *this == qvUtf8Char(c);
}
bool qvUtf8Char::operator!=(char16_t c) const {
    return !(*this == c);
}

bool qvUtf8Char::operator<(const qvUtf8Char& other) const {
    size_t common = std::min(m_bytes.size(), other.m_bytes.size());
    // With a common length of 0 memcmp is skipped, since an empty vector's data() may be null. On
    // a tie the shorter character sorts first.
    int c = common == 0 ? 0 : std::memcmp(m_bytes.data(), other.m_bytes.data(), common);
    return c < 0 || (c == 0 && m_bytes.size() < other.m_bytes.size());
}
