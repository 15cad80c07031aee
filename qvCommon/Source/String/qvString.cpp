/*
 * Converts text between UTF-8, UTF-16, wide UTF-32 and Windows-1251, maps case through ICU and
 * finds or replaces malformed UTF-8. Most conversions run through iconv by way of macEncodeString,
 * while wide text is encoded to UTF-8 by hand and decoded from UTF-16 units. A failed conversion
 * gives an empty result, not a partial one, so callers cannot tell it from empty input. Inputs
 * taken as pointers end at their first NUL, and so do the wide and UTF-16 strings passed as
 * objects.
 */
#include "String/qvString.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace qvString {

namespace {

// The 16-bit units as UTF-16LE bytes, whatever the host's byte order.
std::string toLeBytes(const char16_t* units, size_t count) {
    // The low byte goes first: unit 0x0416 becomes the bytes 16 04.
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((units[i] >> 8) & 0xFF);
    }
    return bytes;
}

// One iconv conversion over the whole input; empty on any failure. Returns the raw output bytes.
bool convertBytes(const void* data, size_t byteLength, const char* from, const char* to, std::string& out) {
    out.clear();
    if (byteLength == 0 || data == nullptr || from == nullptr || to == nullptr)
        return false;
    // iconv_open takes the target encoding first, then the source.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four times the input's byte length: enough for every pair of encodings used.
    std::string area(byteLength * 4, '\0');
    // iconv wants a non-const input pointer, though it only reads the bytes.
    char* in = const_cast<char*>(static_cast<const char*>(data));
    size_t inLeft = byteLength;
    char* outPtr = area.data();
    size_t outLeft = area.size();
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // An invalid or cut-off sequence, or a full output area, returns -1. A positive count of
    // inexact conversions is still accepted.
    bool ok = rc != static_cast<size_t>(-1) && inLeft == 0;
    if (ok) {
        // Flush any shift state (none for the encodings used, but harmless).
        rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        ok = rc != static_cast<size_t>(-1);
    }
    // Closed before the result is tested, so the descriptor is released on both paths.
    iconv_close(cd);
    if (!ok)
        return false;
    // What is left unused is cut off: "abc" to UTF-16LE has an area of 12 bytes, 6 remain, and 6
    // are kept.
    area.resize(area.size() - outLeft);
    out = std::move(area);
    return true;
}

} // namespace

template <>
std::string macEncodeString<std::string>(const void* data, size_t byteLength, const char* from,
                                         const char* to) {
    std::string raw;
    if (!convertBytes(data, byteLength, from, to, raw))
        return {};
    // The result stops at the first NUL, as a C string would.
    size_t nul = raw.find('\0');
    if (nul != std::string::npos)
        raw.resize(nul);
    return raw;
}

template <>
std::u16string macEncodeString<std::u16string>(const void* data, size_t byteLength, const char* from,
                                               const char* to) {
    std::string raw;
    if (!convertBytes(data, byteLength, from, to, raw))
        return {};
    std::u16string result;
    result.reserve(raw.size() / 2);
    // Joins two bytes per unit, low byte first; a single byte left at the end would be ignored.
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                              (static_cast<unsigned char>(raw[i + 1]) << 8));
        if (unit == 0)
            break;
        result.push_back(unit);
    }
    return result;
}

std::string Utf32ToUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr)
        return out;
    for (const wchar_t* p = text; *p != 0; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        // Surrogates are not characters of their own and have no valid UTF-8 form, so one of them
        // empties the whole result.
        if (c >= 0xD800 && c <= 0xDFFF)
            return {};
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c <= 0x10FFFF) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Values above the last Unicode code point void the whole text, as surrogates do.
            return {};
        }
    }
    return out;
}

std::string WstringToUtf8(const wchar_t* text) {
    return Utf32ToUtf8(text);
}
std::string WstringToUtf8(const std::wstring& text) {
    return Utf32ToUtf8(text.c_str());
}

// Goes through UTF-16 so that iconv rejects malformed UTF-8; the loop then joins surrogate pairs
// into single wide characters.
std::wstring Utf8ToUtf32(const char* text) {
    if (text == nullptr)
        return {};
    std::u16string units = macEncodeString<std::u16string>(text, std::strlen(text), "UTF-8", "UTF-16LE");
    std::wstring out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u < 0xD800 || u > 0xDFFF) {
            out.push_back(static_cast<wchar_t>(u));
        } else if (u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            uint32_t low = units[++i];
            // Each half gives 10 bits: D83D DE00 is 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
            out.push_back(static_cast<wchar_t>((u - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000));
        } else {
            return {};
        }
    }
    return out;
}

std::wstring Utf8ToWstring(const char* text) {
    return Utf8ToUtf32(text);
}

std::u16string Utf8ToUtf16(const char* text) {
    if (text == nullptr)
        return {};
    return macEncodeString<std::u16string>(text, std::strlen(text), "UTF-8", "UTF-16LE");
}

// "Ansi" here means Windows-1251 on every host, whatever the locale.
std::u16string AnsiToUtf16(const char* text) {
    if (text == nullptr)
        return {};
    return macEncodeString<std::u16string>(text, std::strlen(text), "WINDOWS-1251", "UTF-16LE");
}

std::string Utf16ToUtf8(const char16_t* text) {
    if (text == nullptr)
        return {};
    // Naming the byte order explicitly keeps a byte order mark out of the conversion. An empty
    // text has no bytes, which convertBytes refuses, and so comes back empty.
    std::string bytes = toLeBytes(text, w16_strlen(text));
    return macEncodeString<std::string>(bytes.data(), bytes.size(), "UTF-16LE", "UTF-8");
}

std::string Utf16ToAnsi(const char16_t* text) {
    if (text == nullptr)
        return {};
    std::string bytes = toLeBytes(text, w16_strlen(text));
    return macEncodeString<std::string>(bytes.data(), bytes.size(), "UTF-16LE", "WINDOWS-1251");
}

std::string AnsiToUtf8(const char* text) {
    std::u16string units = AnsiToUtf16(text);
    return Utf16ToUtf8(units.c_str());
}

// If iconv refuses even one character that Windows-1251 lacks, the whole result is empty.
std::string Utf8ToAnsi(const char* text) {
    std::u16string units = Utf8ToUtf16(text);
    return Utf16ToAnsi(units.c_str());
}

// Takes the way through UTF-8, so a bad wide character gives an empty string here too.
std::u16string WstringToUtf16(const wchar_t* text) {
    return Utf8ToUtf16(Utf32ToUtf8(text).c_str());
}
std::u16string WstringToUtf16(const std::wstring& text) {
    return WstringToUtf16(text.c_str());
}

// Returns exactly n units: shorter text is padded with zeros, and text of n or more units is cut
// without a terminator. Null or unconvertible text gives n zeros.
std::vector<char16_t> WstringToUtf16(const wchar_t* text, size_t n) {
    std::vector<char16_t> out(n, u'\0');
    std::u16string units = WstringToUtf16(text);
    for (size_t i = 0; i < n && i < units.size(); ++i)
        out[i] = units[i];
    return out;
}

std::vector<char16_t> WstringToUtf16(const std::wstring& text, size_t n) {
    return WstringToUtf16(text.c_str(), n);
}

std::vector<char16_t> WstringToUtf16z(const wchar_t* text, size_t n) {
    std::vector<char16_t> out = WstringToUtf16(text, n);
    // The last unit is given up for the terminator: "abcde" with n = 4 becomes a, b, c, 0. With n
    // = 0 there is no unit to write.
    if (n > 0)
        out[n - 1] = u'\0';
    return out;
}

std::vector<char16_t> WstringToUtf16z(const std::wstring& text, size_t n) {
    return WstringToUtf16z(text.c_str(), n);
}

std::wstring Utf16ToWstring(const char16_t* text) {
    return Utf8ToUtf32(Utf16ToUtf8(text).c_str());
}
std::wstring Utf16ToWstring(const std::u16string& text) {
    return Utf16ToWstring(text.c_str());
}

namespace {

// Locale-independent case mapping through ICU (root locale); empty for invalid UTF-8.
std::string mapCase(const char* text, bool upper) {
    if (text == nullptr || *text == '\0')
        return {};
    int32_t byteLength = static_cast<int32_t>(std::strlen(text));
    UErrorCode err = U_ZERO_ERROR;
    int32_t unitCount = 0;
    // A first call without a buffer only measures. ICU reports the overflow error then, which is
    // expected; other failures mean invalid UTF-8.
    u_strFromUTF8(nullptr, 0, &unitCount, text, byteLength, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    std::u16string source(static_cast<size_t>(unitCount), u'\0');
    // ICU functions return at once when the code passed in already holds a failure, so it is reset
    // before each call.
    err = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(source.data()), unitCount, nullptr, text, byteLength, &err);
    if (U_FAILURE(err))
        return {};

    // Used twice, to measure and to write. The mapped text may differ in length from the source:
    // "ß" in upper case is "SS". The empty locale name selects the root locale.
    auto map = [&](UChar* dst, int32_t cap, UErrorCode* e) {
        return upper
                   ? u_strToUpper(dst, cap, reinterpret_cast<const UChar*>(source.data()), unitCount, "", e)
                   : u_strToLower(dst, cap, reinterpret_cast<const UChar*>(source.data()), unitCount, "", e);
    };
    err = U_ZERO_ERROR;
    int32_t mappedCount = map(nullptr, 0, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    std::u16string mapped(static_cast<size_t>(mappedCount), u'\0');
    err = U_ZERO_ERROR;
    map(reinterpret_cast<UChar*>(mapped.data()), mappedCount, &err);
    if (U_FAILURE(err))
        return {};

    err = U_ZERO_ERROR;
    int32_t outLength = 0;
    u_strToUTF8(nullptr, 0, &outLength, reinterpret_cast<const UChar*>(mapped.data()), mappedCount, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return {};
    std::string out(static_cast<size_t>(outLength), '\0');
    err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), outLength, nullptr, reinterpret_cast<const UChar*>(mapped.data()), mappedCount,
                &err);
    if (U_FAILURE(err))
        return {};
    size_t nul = out.find('\0');
    if (nul != std::string::npos)
        out.resize(nul);
    return out;
}

// The length of the well-formed sequence that starts the text, 0 when its first byte begins none.
size_t wellFormedLength(std::string_view text) {
    constexpr int32_t kLongestSequence = 4;
    // No UTF-8 sequence is longer than 4 bytes, and the cut also keeps the length within int32_t
    // for long texts.
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), kLongestSequence));
    int32_t next = 0;
    UChar32 c = 0;
    // Moves `next` past the sequence and sets `c` negative when it is malformed.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), next, length, c);
    return c < 0 ? 0 : static_cast<size_t>(next);
}

} // namespace

// Returns npos for well-formed text, the empty one included. ASCII bytes skip the decoder; "a\xFF"
// gives 1.
size_t FirstInvalidUtf8Byte(std::string_view text) {
    size_t offset = 0;
    while (offset < text.size()) {
        if (static_cast<unsigned char>(text[offset]) < 0x80) {
            ++offset;
            continue;
        }
        const size_t length = wellFormedLength(text.substr(offset));
        if (length == 0)
            return offset;
        offset += length;
    }
    return std::string_view::npos;
}

std::string Utf8WithInvalidBytesReplaced(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    size_t offset = 0;
    while (offset < text.size()) {
        const size_t length = wellFormedLength(text.substr(offset));
        if (length == 0) {
            out += kReplacement;
            // Moves on by one byte only, so each bad byte gets its own U+FFFD: a cut-off E2 82
            // becomes two of them.
            ++offset;
        } else {
            out.append(text.substr(offset, length));
            offset += length;
        }
    }
    return out;
}

std::string Utf8ToLower(const char* text) {
    return mapCase(text, false);
}
std::string Utf8ToUpper(const char* text) {
    return mapCase(text, true);
}

} // namespace qvString

// Counts 16-bit units, so a character stored as a surrogate pair counts as two.
size_t w16_strlen(const char16_t* s) {
    if (s == nullptr)
        return 0;
    size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

// Copies the terminator too, so dst needs room for w16_strlen(src) + 1 units.
char16_t* w16_strcpy(char16_t* dst, const char16_t* src) {
    size_t i = 0;
    do {
        dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
}

// Writes exactly n units: the rest is zero-filled, and no terminator is stored when src has n
// units or more.
char16_t* w16_strncpy(char16_t* dst, const char16_t* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i] != 0; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

char16_t* w16_strncpyz(char16_t* dst, const char16_t* src, size_t n) {
    w16_strncpy(dst, src, n);
    // Overwrites the last unit to guarantee the terminator: "abcd" with n = 3 gives a, b, 0.
    if (n > 0)
        dst[n - 1] = 0;
    return dst;
}
