#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "String/qvBSTR.h"
#include "String/qvUtf8String.h"

// An SDK string made for one call and released at the end of the scope, unless it was handed over
// to a Variant (take()).
class zkSdkString {
public:
    explicit zkSdkString(const char* utf8) : m_string(BrawStringCreate(utf8)) {}
    // Null when the holder holds nothing.
    explicit zkSdkString(const qvBSTR& text)
        : m_string(text.IsNull() ? nullptr : BrawStringCreate(text.ToString().c_str())) {}
    ~zkSdkString() { BrawStringRelease(m_string); }
    zkSdkString(const zkSdkString&) = delete;
    zkSdkString& operator=(const zkSdkString&) = delete;

    BrawStringRef get() const { return m_string; }
    BrawStringRef take() {
        BrawStringRef string = m_string;
        m_string = nullptr;
        return string;
    }

    // The text of a string the SDK handed out; the string is released and the pointer nulled.
    static qvUtf8String takeText(BrawStringRef& string) {
        qvUtf8String text(BrawStringGetUtf8(string));
        BrawStringRelease(string);
        string = nullptr;
        return text;
    }

private:
    BrawStringRef m_string;
};
