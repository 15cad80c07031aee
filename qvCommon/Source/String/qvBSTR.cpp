/*
 * Keeps one optional string as bytes and converts it on the way in and out. A null holder and a
 * held empty text both read back as empty; only IsNull tells them apart.
 */
#include "String/qvBSTR.h"

#include <algorithm>
#include <cstring>

void qvBSTR::SetFromUtf8Str(const char* text) {
    // Setting again while holding drops the previous text (no reference to lose on this platform).
    if (text == nullptr || !qvUtf8String::Valid(text)) {
        // Invalid input also clears the earlier text, so no stale value survives a failed set.
        m_text.reset();
        return;
    }
    m_text = std::string(text);
}

void qvBSTR::SetFromPathBytes(const char* path) {
    if (path == nullptr)
        m_text.reset();
    else
        m_text = std::string(path);
}

void qvBSTR::SetFromUtf16Wstr(const wchar_t* text) {
    qvUtf8String utf8(text);
    SetFromUtf8Str(utf8.c_str());
}

std::string qvBSTR::ToString() const {
    return m_text ? *m_text : std::string();
}

qvUtf8String qvBSTR::ToQvUtf8String() const {
    return qvUtf8String(ToString());
}

std::wstring qvBSTR::ToWstring() const {
    if (!m_text)
        return {};
    return qvUtf8String(ToString()).ToWstring();
}

void qvBSTR::FillStr(char* dst, int n) const {
    if (dst == nullptr || n <= 0)
        return;
    std::string text = ToString();
    std::strncpy(dst, text.c_str(), static_cast<size_t>(n));
}

void qvBSTR::FillWstr(wchar_t* dst, int n) const {
    if (dst == nullptr || n <= 0)
        return;
    std::wstring text = ToWstring();
    size_t count = std::min(text.size(), static_cast<size_t>(n));
    size_t i = 0;
    for (; i < count && text[i] != 0; ++i)
        dst[i] = text[i];
    // Zero-fills the rest; a null holder therefore gives n zeros, and a text of n or more
    // characters leaves no terminator.
    for (; i < static_cast<size_t>(n); ++i)
        dst[i] = 0;
}

void qvBSTR::release() {
    m_text.reset();
}
