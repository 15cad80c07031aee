#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Encoding conversions behind qvUtf8String and qvUtf8Char. Every conversion reads its
// input up to the first NUL byte or zero unit; one that cannot be made gives the empty result, with
// no partial result and no replacement character. No state: every call opens and closes its own
// iconv converter ("UTF-8", "UTF-16LE", "WINDOWS-1251").
namespace qvString {

// The one iconv routine: converts byteLength bytes from encoding `from` to encoding `to`. A byte
// length of 0, a converter that cannot be opened, or any invalid/incomplete input gives the empty
// result. The result is the output up to its first zero element (byte for std::string, 16-bit unit
// for std::u16string). Specialised for std::string (8-bit targets) and std::u16string (UTF-16).
template <class Result>
Result macEncodeString(const void* data, size_t byteLength, const char* from, const char* to);

template <>
std::string macEncodeString<std::string>(const void* data, size_t byteLength, const char* from,
                                         const char* to);
template <>
std::u16string macEncodeString<std::u16string>(const void* data, size_t byteLength, const char* from,
                                               const char* to);

// UTF-32 to UTF-8 by hand: a surrogate or a value above U+10FFFF anywhere gives the empty result.
std::string Utf32ToUtf8(const wchar_t* text);
std::string WstringToUtf8(const wchar_t* text);
std::string WstringToUtf8(const std::wstring& text);

// UTF-8 to UTF-32 through UTF-16LE, surrogate pairs joined; empty for invalid UTF-8.
std::wstring Utf8ToUtf32(const char* text);
std::wstring Utf8ToWstring(const char* text);

// WINDOWS-1251 to UTF-8 through UTF-16LE.
std::string AnsiToUtf8(const char* text);
// UTF-8 to WINDOWS-1251 through UTF-16LE; empty when a character has no WINDOWS-1251 form.
std::string Utf8ToAnsi(const char* text);

// Locale-independent case mapping (ICU, root locale); empty for invalid UTF-8.
std::string Utf8ToLower(const char* text);
std::string Utf8ToUpper(const char* text);

std::u16string Utf8ToUtf16(const char* text);
std::u16string WstringToUtf16(const wchar_t* text);
std::u16string WstringToUtf16(const std::wstring& text);
// Exactly n units, zero-filled, holding the first units of the UTF-16 form (no terminating zero when
// the text has n units or more).
std::vector<char16_t> WstringToUtf16(const wchar_t* text, size_t n);
std::vector<char16_t> WstringToUtf16(const std::wstring& text, size_t n);
// The same, then unit n - 1 set to zero (when n > 0).
std::vector<char16_t> WstringToUtf16z(const wchar_t* text, size_t n);
std::vector<char16_t> WstringToUtf16z(const std::wstring& text, size_t n);

// UTF-16LE units up to the first zero unit to UTF-8; a lone surrogate gives the empty result.
std::string Utf16ToUtf8(const char16_t* text);
std::wstring Utf16ToWstring(const char16_t* text);
std::wstring Utf16ToWstring(const std::u16string& text);
std::u16string AnsiToUtf16(const char* text);
std::string Utf16ToAnsi(const char16_t* text);

// The offset of the first byte that is not part of a well-formed UTF-8 sequence (no overlong forms,
// surrogates or values above U+10FFFF), or npos. Unlike the conversions, these read the whole text,
// NUL bytes included.
size_t FirstInvalidUtf8Byte(std::string_view text);
// The text with each such byte replaced by U+FFFD, so the result is always valid UTF-8.
std::string Utf8WithInvalidBytesReplaced(std::string_view text);

} // namespace qvString

// 16-bit string helpers.
size_t w16_strlen(const char16_t* s);
char16_t* w16_strcpy(char16_t* dst, const char16_t* src);
// At most n units; zero-fills the rest; no terminating zero when src has n units or more.
char16_t* w16_strncpy(char16_t* dst, const char16_t* src, size_t n);
// As w16_strncpy, then unit n - 1 set to zero when n > 0.
char16_t* w16_strncpyz(char16_t* dst, const char16_t* src, size_t n);
