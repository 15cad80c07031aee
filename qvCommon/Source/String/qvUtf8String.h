#pragma once

#include "String/qvUtf8Char.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Tag record: the pointed-to NUL-terminated text is UTF-8, taken byte for byte.
struct qvUtf8Ptr {
    std::string str; // never filled by any user; only `ptr` is read
    const char* ptr = nullptr;

    qvUtf8Ptr() = default;
    explicit qvUtf8Ptr(const char* p) : ptr(p) {}
    qvUtf8Ptr(std::string s, const char* p) : str(std::move(s)), ptr(p) {}
};

// Tag record: the pointed-to NUL-terminated text is WINDOWS-1251, converted to UTF-8.
struct qvAnsiPtr {
    std::string str; // never filled by any user; only `ptr` is read
    const char* ptr = nullptr;

    qvAnsiPtr() = default;
    explicit qvAnsiPtr(const char* p) : ptr(p) {}
    qvAnsiPtr(std::string s, const char* p) : str(std::move(s)), ptr(p) {}
};

// The one text type of the system: UTF-8 bytes in one standard byte string, never validated, with a
// code-point view over them. Comparison and ordering are byte-wise.
//
// Positions and counts are code-point indices (unsigned 64-bit); a failed search gives npos (-1).
// The code-point walk classifies each sequence by its lead byte: 00 ends the text; 01..7F one byte;
// 80..BF invalid (stop); C0..DF two; E0..EF three; F0..F7 four; F8..FF invalid (stop).
// Continuation bytes are not examined.
class qvUtf8String {
public:
    static constexpr uint64_t npos = static_cast<uint64_t>(-1);

    // ---- Construction -----------------------------------------------------------------------------
    qvUtf8String() = default;
    qvUtf8String(const qvUtf8String&) = default;
    qvUtf8String(qvUtf8String&& other) noexcept;
    // The bytes as they are; len npos (-1): up to the first NUL; else exactly len bytes (NULs included).
    // A null pointer gives the empty string.
    qvUtf8String(const char* text, size_t len = static_cast<size_t>(-1));
    qvUtf8String(const std::string& bytes);
    qvUtf8String(std::string&& bytes) noexcept;
    qvUtf8String(const qvUtf8Ptr& p);
    // WINDOWS-1251 text converted to UTF-8 (empty when iconv rejects it).
    qvUtf8String(const qvAnsiPtr& p);
    // UTF-32 wide text up to its first 0 value (len: at most that many wide characters);
    // a surrogate or a value above U+10FFFF anywhere gives the empty string.
    qvUtf8String(const std::wstring& text);
    qvUtf8String(const wchar_t* text, size_t len = static_cast<size_t>(-1));
    // UTF-16LE text up to its first 0 unit; empty when iconv rejects it (an unpaired surrogate).
    qvUtf8String(const std::u16string& text);
    qvUtf8String(const char16_t* text, size_t len = static_cast<size_t>(-1));
    // The character's bytes repeated count times (count 0: the empty string).
    qvUtf8String(const qvUtf8Char& ch, size_t count = 1);

    ~qvUtf8String() = default;

    // The array's bytes up to its first NUL byte, at most N bytes.
    template <size_t N>
    static qvUtf8String FromFixedUtf8CharArray(const char (&array)[N]) {
        size_t n = 0;
        while (n < N && array[n] != '\0')
            ++n;
        return qvUtf8String(array, n);
    }

    // Takes over the bytes of a standard string (left empty); returns *this.
    qvUtf8String& MoveFromUtf8String(std::string& bytes);

    // ---- Assignment (same bytes as the constructor from that source) ------------------------------
    qvUtf8String& operator=(const qvUtf8String& other) = default;
    qvUtf8String& operator=(qvUtf8String&& other) noexcept;
    qvUtf8String& operator=(const char* text);
    qvUtf8String& operator=(const std::string& bytes);
    qvUtf8String& operator=(std::string&& bytes) noexcept;
    qvUtf8String& operator=(const qvUtf8Ptr& p);
    qvUtf8String& operator=(const qvAnsiPtr& p);
    qvUtf8String& operator=(const wchar_t* text);
    qvUtf8String& operator=(const std::wstring& text);
    qvUtf8String& operator=(const char16_t* text);
    qvUtf8String& operator=(const std::u16string& text);
    qvUtf8String& operator=(const qvUtf8Char& ch);

    // ---- Access and conversion out ----------------------------------------------------------------
    const char* c_str() const { return m_str.c_str(); }
    operator char const*() const { return m_str.c_str(); }
    const std::string& Str() const { return m_str; }
    std::string& Str() { return m_str; }
    operator const std::string&() const { return m_str; }
    std::string ToUtf8() const { return m_str; }
    std::string ToNativeString() const { return m_str; }
    // UTF-32: the bytes up to the first NUL through qvString::Utf8ToWstring; empty for invalid UTF-8.
    std::wstring ToWstring() const;
    std::wstring ToStdWstring() const;
    // WINDOWS-1251 through UTF-16LE; empty when any character has no WINDOWS-1251 form.
    std::string ToAnsi() const;

    void Clear() { m_str.clear(); }

    // ---- Code-point measures and access -----------------------------------------------------------
    // The number of bytes (NULs inside included).
    size_t Size() const { return m_str.size(); }
    size_t length() const { return m_str.size(); }
    // The number of code points up to the walk's stop; 0 when any walked sequence overruns the size.
    uint64_t Length() const;
    // Length() == 0.
    bool Empty() const;
    // The code point at index i; empty past the walk's stop or when the sequence at i overruns.
    qvUtf8Char CharAt(uint64_t i) const;
    qvUtf8Char operator[](uint64_t i) const { return CharAt(i); }
    qvUtf8Char at(uint64_t i) const { return CharAt(i); }
    // CharAt(Length() - 1); empty when Length() is 0.
    qvUtf8Char LastChar() const;
    qvUtf8Char Last() const { return LastChar(); }

    // Sequence length announced by the byte at p (1..4); 0 for null, NUL or an invalid lead byte.
    static size_t CharSize(const char* p);
    // Sequence length of code point i; 0 when the walk stops before i.
    size_t SizeOf(uint64_t i) const;
    // Byte offset of code point i; 0 when the walk stops before i (and for i == Length()).
    size_t OffsetOf(uint64_t i) const;
    // Code-point index of the sequence starting at p; npos when p is not such a start.
    uint64_t PtrToPos(const char* p) const;
    // Byte offset of code point i; npos when an invalid lead byte or overrun is met first;
    // the byte offset of the walk's stop when i lies beyond it.
    uint64_t PosToBitPos(uint64_t i) const;

    // ---- Comparison (byte-wise; other operands converted by their constructor first) --------------
    bool operator==(const qvUtf8String& other) const { return m_str == other.m_str; }
    bool operator!=(const qvUtf8String& other) const { return m_str != other.m_str; }
    bool operator<(const qvUtf8String& other) const { return m_str < other.m_str; }
    bool operator>(const qvUtf8String& other) const { return other.m_str < m_str; }

    bool operator==(const char* other) const;
    bool operator==(const std::string& other) const { return m_str == other; }
    bool operator==(const qvUtf8Ptr& other) const;
    bool operator==(const qvAnsiPtr& other) const;
    bool operator==(const std::u16string& other) const;
    bool operator==(const char16_t* other) const;
    bool operator==(const std::wstring& other) const;
    bool operator==(const wchar_t* other) const;
    bool operator==(const qvUtf8Char& other) const;
    bool operator==(char other) const;

    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator!=(const std::string& other) const { return !(*this == other); }
    bool operator!=(const qvUtf8Ptr& other) const { return !(*this == other); }
    bool operator!=(const qvAnsiPtr& other) const { return !(*this == other); }
    bool operator!=(const std::u16string& other) const { return !(*this == other); }
    bool operator!=(const char16_t* other) const { return !(*this == other); }
    bool operator!=(const std::wstring& other) const { return !(*this == other); }
    bool operator!=(const wchar_t* other) const { return !(*this == other); }
    bool operator!=(const qvUtf8Char& other) const { return !(*this == other); }
    bool operator!=(char other) const { return !(*this == other); }

    bool operator<(const char* other) const;
    bool operator<(const std::string& other) const;
    bool operator<(const qvUtf8Ptr& other) const;
    bool operator<(const qvAnsiPtr& other) const;
    bool operator<(const std::u16string& other) const;
    bool operator<(const char16_t* other) const;
    bool operator<(const std::wstring& other) const;
    bool operator<(const wchar_t* other) const;
    bool operator<(const qvUtf8Char& other) const;
    bool operator<(char other) const;

    bool operator>(const char* other) const;
    bool operator>(const std::string& other) const;
    bool operator>(const qvUtf8Ptr& other) const;
    bool operator>(const qvAnsiPtr& other) const;
    bool operator>(const std::u16string& other) const;
    bool operator>(const char16_t* other) const;
    bool operator>(const std::wstring& other) const;
    bool operator>(const wchar_t* other) const;
    bool operator>(const qvUtf8Char& other) const;
    bool operator>(char other) const;

    bool IsEqual(const qvUtf8String& other) const { return *this == other; }
    bool IsEqual(const char* other) const { return *this == other; }
    bool IsEqual(const std::string& other) const { return *this == other; }
    bool IsEqual(const qvUtf8Ptr& other) const { return *this == other; }
    bool IsEqual(const qvAnsiPtr& other) const { return *this == other; }
    bool IsEqual(const std::u16string& other) const { return *this == other; }
    bool IsEqual(const char16_t* other) const { return *this == other; }
    bool IsEqual(const std::wstring& other) const { return *this == other; }
    bool IsEqual(const wchar_t* other) const { return *this == other; }
    bool IsEqual(const qvUtf8Char& other) const { return *this == other; }
    bool IsEqual(char other) const { return *this == other; }

    // ---- Concatenation ----------------------------------------------------------------------------
    // Appends the other text's bytes up to its first NUL byte.
    qvUtf8String& operator+=(const qvUtf8String& other);
    qvUtf8String& Append(const qvUtf8String& other) { return *this += other; }
    qvUtf8String& operator+=(const char* text);
    qvUtf8String& operator+=(const qvUtf8Ptr& p);
    qvUtf8String& operator+=(const std::string& bytes); // all bytes
    qvUtf8String& operator+=(const qvUtf8Char& ch);
    qvUtf8String& operator+=(const qvAnsiPtr& p);
    qvUtf8String& operator+=(const std::u16string& text);
    qvUtf8String& operator+=(const char16_t* text);
    qvUtf8String& operator+=(const std::wstring& text);
    qvUtf8String& operator+=(const wchar_t* text);
    qvUtf8String& operator+=(char c); // as qvUtf8Char(char)

    // Own bytes then the operand's, cut at the first NUL byte of the joined bytes.
    qvUtf8String operator+(const qvUtf8String& other) const;
    qvUtf8String operator+(const qvUtf8Char& ch) const;
    qvUtf8String operator+(const qvAnsiPtr& p) const;
    qvUtf8String operator+(const qvUtf8Ptr& p) const;
    qvUtf8String operator+(const std::u16string& text) const;
    qvUtf8String operator+(const char16_t* text) const;
    qvUtf8String operator+(const std::wstring& text) const;
    qvUtf8String operator+(const wchar_t* text) const;
    qvUtf8String operator+(char c) const;
    // Own bytes then the operand's (a pointed-to text up to its NUL), nothing cut.
    qvUtf8String operator+(const std::string& bytes) const;
    qvUtf8String operator+(const char* text) const;

    // ---- Search ----------------------------------------------------------------------
    // Code-point index of the first occurrence at or after code point `start`, or npos.
    uint64_t IndexOf(const qvUtf8String& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const qvUtf8Char& ch, uint64_t start = 0) const;
    uint64_t IndexOf(const char* needle, uint64_t start = 0) const;
    uint64_t IndexOf(const std::string& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const qvUtf8Ptr& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const qvAnsiPtr& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const std::u16string& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const char16_t* needle, uint64_t start = 0) const;
    uint64_t IndexOf(const std::wstring& needle, uint64_t start = 0) const;
    uint64_t IndexOf(const wchar_t* needle, uint64_t start = 0) const;

    // Code-point index of the last occurrence in the whole text, or npos (position: only -1 is used).
    uint64_t LastIndexOf(const qvUtf8Char& ch, uint64_t position = npos) const;
    uint64_t LastIndexOf(const qvUtf8String& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const char* needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const std::string& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const qvUtf8Ptr& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const qvAnsiPtr& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const std::u16string& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const char16_t* needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const std::wstring& needle, uint64_t position = npos) const;
    uint64_t LastIndexOf(const wchar_t* needle, uint64_t position = npos) const;

    // True when the needle occurs at or after code point `start`.
    bool Includes(const qvUtf8String& needle, uint64_t start = 0) const;
    bool Includes(const qvUtf8Char& ch, uint64_t start = 0) const;
    bool Includes(const char* needle, uint64_t start = 0) const;
    bool Includes(const std::string& needle, uint64_t start = 0) const;
    bool Includes(const qvUtf8Ptr& needle, uint64_t start = 0) const;
    bool Includes(const qvAnsiPtr& needle, uint64_t start = 0) const;
    bool Includes(const std::u16string& needle, uint64_t start = 0) const;
    bool Includes(const char16_t* needle, uint64_t start = 0) const;
    bool Includes(const std::wstring& needle, uint64_t start = 0) const;
    bool Includes(const wchar_t* needle, uint64_t start = 0) const;

    // LastIndexOf(ch) when fromEnd, else IndexOf(ch, 0).
    uint64_t Find(const qvUtf8Char& ch, bool fromEnd = false) const;
    // Substring search (not "any of"), from code point pos.
    uint64_t find_first_of(const std::string& s, uint64_t pos = 0) const;
    uint64_t find_first_of(char ch, uint64_t pos = 0) const;
    // Last occurrence over the whole text.
    uint64_t find_last_of(const std::string& s, uint64_t pos = npos) const;
    uint64_t find_last_of(char ch, uint64_t pos = npos) const;

    // StartsWith / EndsWith: true for an empty operand.
    bool StartsWith(const qvUtf8String& x) const;
    bool StartsWith(const qvAnsiPtr& x) const;
    bool StartsWith(const qvUtf8Ptr& x) const;
    bool StartsWith(const std::u16string& x) const;
    bool StartsWith(const char16_t* x) const;
    bool StartsWith(const std::wstring& x) const;
    bool StartsWith(const wchar_t* x) const;
    bool StartsWith(const qvUtf8Char& x) const;
    bool StartsWith(const char* x) const;
    bool StartsWith(const std::string& x) const;

    bool EndsWith(const qvUtf8String& x) const;
    bool EndsWith(const qvAnsiPtr& x) const;
    bool EndsWith(const qvUtf8Ptr& x) const;
    bool EndsWith(const std::u16string& x) const;
    bool EndsWith(const char16_t* x) const;
    bool EndsWith(const std::wstring& x) const;
    bool EndsWith(const wchar_t* x) const;
    bool EndsWith(const qvUtf8Char& x) const;
    bool EndsWith(const char* x) const;
    bool EndsWith(const std::string& x) const;

    // Both texts lower-cased through qvString::Utf8ToLower, then byte-wise equality.
    bool IsEqualNoCase(const qvUtf8String& x) const;
    bool IsEqualNoCase(const qvAnsiPtr& x) const;
    bool IsEqualNoCase(const qvUtf8Ptr& x) const;
    bool IsEqualNoCase(const std::u16string& x) const;
    bool IsEqualNoCase(const char16_t* x) const;
    bool IsEqualNoCase(const std::wstring& x) const;
    bool IsEqualNoCase(const wchar_t* x) const;
    bool IsEqualNoCase(const qvUtf8Char& x) const;
    bool IsEqualNoCase(const char* x) const;
    bool IsEqualNoCase(const std::string& x) const;

    // ---- Extraction and editing -------------------------------------------------------------------
    // Never lose bytes: Substr and its kin (SubstrToIndex, Left, Right, AfterFirst), Split,
    // ReplaceString, Replace and the Trim members walk the text with each invalid lead byte, or lead
    // byte whose sequence would overrun the end, taken as a unit of its own; they still end at a NUL.
    // On text the code-point walk reads to its end or to a NUL the results are the code-point ones.
    // Code points from `start` on, at most `count` of them (npos: all remaining).
    qvUtf8String Substr(uint64_t start, uint64_t count = npos) const;
    // Substr(first, last - first + 1).
    qvUtf8String SubstrToIndex(uint64_t first, uint64_t last) const;
    qvUtf8String Left(uint64_t n) const;
    qvUtf8String Right(uint64_t n) const;
    // The text after the first occurrence of ch; empty when ch does not occur.
    qvUtf8String AfterFirst(const qvUtf8Char& ch) const;

    // Replaces code point i by ch's bytes (an empty ch removes it); false and no change when i is out.
    bool ReplaceAt(uint64_t i, const qvUtf8Char& ch);
    // Replaces every occurrence of one code point by another.
    void Replace(const qvUtf8Char& from, const qvUtf8Char& to);
    // Removes every occurrence of one code point.
    void Remove(const qvUtf8Char& ch);
    // Replaces every occurrence of `from`, left to right; true when at least one was replaced.
    bool ReplaceString(const qvUtf8String& from, const qvUtf8String& to);
    // Removes code point i; false and no change when the text overruns or i >= Length().
    bool RemoveAt(uint64_t i);
    // Inserts ch before code point i; i == Length() or npos appends; false when i > Length().
    bool InsertAt(uint64_t i, const qvUtf8Char& ch);

    void TrimLeft(const qvUtf8Char& ch);
    void TrimRight(const qvUtf8Char& ch);
    void Trim(const qvUtf8Char& ch);
    // TrimRight with tab, line feed, carriage return and space, one call each in that order.
    void TrimRightAll();

    // Removes every byte outside 0x20..0x7E.
    void FilterNonPrintableChars();

    // In place on an lvalue; a copy from a const object or a temporary. Invalid UTF-8 gives "".
    void ToLowerCase() &;
    qvUtf8String ToLowerCase() const&;
    qvUtf8String ToLowerCase() &&;
    void ToUpperCase() &;
    qvUtf8String ToUpperCase() const&;
    qvUtf8String ToUpperCase() &&;
    // The lower- or upper-cased copy, whatever the object.
    qvUtf8String LowerCased() const;
    qvUtf8String UpperCased() const;

    // ---- Splitting and joining --------------------------------------------------------------------
    // Pieces between separators, empty pieces included; the empty text gives no piece.
    std::vector<qvUtf8String> Split(const std::set<qvUtf8Char>& separators) const;
    std::vector<qvUtf8String> Split(const char* separators) const;
    static qvUtf8String Join(const std::vector<qvUtf8String>& parts, const qvUtf8Char& separator);

    // ---- Numbers (C locale, never the process locale) ---------------------------------------------
    // An optional '-' then one or more ASCII digits, nothing else.
    bool IsInt() const;
    // strtol base 10; out always receives the value; false when nothing or not all was consumed,
    // and for a value out of range.
    bool ToInt(long& out) const;
    // strtod in the C locale; out always receives the value; false when nothing or not all was
    // consumed, and for a non-finite or out-of-range value.
    bool ToDouble(double& out) const;
    // Fixed notation with `decimals` digits after the point, classic locale.
    static std::string DoubleToString(double value, int decimals);

    // ---- Validation -------------------------------------------------------------------------------
    // Pointer to the first byte that starts an invalid sequence, or null when all is valid.
    static const char* Verify(const char* text);
    static bool Valid(const char* text);
    static bool Valid(const std::string& text);

private:
    std::string m_str;
};

qvUtf8String operator+(const char* left, const qvUtf8String& right);
qvUtf8String operator+(const std::string& left, const qvUtf8String& right);

// Writes all the bytes.
std::ostream& operator<<(std::ostream& os, const qvUtf8String& s);

template <>
struct std::hash<qvUtf8String> {
    size_t operator()(const qvUtf8String& s) const noexcept { return std::hash<std::string>()(s.Str()); }
};

#if defined(__GLIBCXX__)
// Hash maps keyed by text keep each node's hash, as libstdc++ does for std::string keys: growing a map
// and walking a bucket then compare stored hashes instead of hashing and comparing bytes again. The
// hashes are the same, so is every map's iteration order.
template <>
struct std::__is_fast_hash<std::hash<qvUtf8String>> : std::false_type {};
#endif
