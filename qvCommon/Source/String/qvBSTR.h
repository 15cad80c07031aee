#pragma once

#include "String/qvUtf8String.h"

#include <optional>
#include <string>

// Holder of one string handed to and read from the Blackmagic RAW SDK. On Linux it
// holds its own UTF-8 copy (valid UTF-8 only) in place of a CFStringRef. It is null until
// SetFromUtf8Str / SetFromUtf16Wstr and again after release(); the owner calls release() when done.
class qvBSTR {
public:
    qvBSTR() = default;

    // Holds a copy of the text; holds nothing (null) when the text is null or not valid UTF-8.
    void SetFromUtf8Str(const char* text);
    // Holds a copy of a file path's bytes as they are: on this platform a path is bytes and need not be
    // valid UTF-8. Holds nothing when the path is null.
    void SetFromPathBytes(const char* path);
    // The wide (UTF-32) text made a qvUtf8String, then held as by SetFromUtf8Str.
    void SetFromUtf16Wstr(const wchar_t* text);

    // The held text as UTF-8; the empty string when nothing is held.
    std::string ToString() const;
    qvUtf8String ToQvUtf8String() const;
    // Empty when nothing is held; else ToString() made a qvUtf8String, then its ToWstring().
    std::wstring ToWstring() const;
    // strncpy semantics: at most n bytes, zero-filled, no terminating NUL when the text has n bytes or more.
    void FillStr(char* dst, int n) const;
    // The same for ToWstring(), in wide characters.
    void FillWstr(wchar_t* dst, int n) const;

    // Drops the held text (if any); the holder is null afterwards.
    void release();

    // Whether a text is held.
    bool IsNull() const { return !m_text.has_value(); }

private:
    std::optional<std::string> m_text;
};
