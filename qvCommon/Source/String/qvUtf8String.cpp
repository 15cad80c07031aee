/*
 * Keeps text as UTF-8 bytes in one std::string, m_str, and works on it by code point. Overloads
 * for other text kinds convert their argument and share one implementation. An index is turned
 * into a byte offset by walking from the first byte, so a loop over CharAt is quadratic. The
 * code-point walk (stepKind) serves lengths, indexes and searches and stops at bad lead bytes; the
 * unit walk (unitWalk) serves extraction, trimming and splitting and steps over them. Neither
 * looks at continuation bytes; Verify does.
 */
#include "String/qvUtf8String.h"

#include "String/qvString.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale.h>
#include <locale>
#include <ostream>
#include <sstream>

namespace {

constexpr uint64_t kNpos = qvUtf8String::npos;

// Sequence length announced by a lead byte: 0 for NUL and the invalid lead bytes.
inline size_t leadLength(unsigned char b) {
    // Judges the lead byte alone, so whether the announced length fits the text is for the caller
    // to check. 0xD0 gives 2, 0xE2 gives 3, 0xF0 gives 4.
    if (b == 0x00)
        return 0;
    if (b < 0x80)
        return 1;
    if (b < 0xC0)
        return 0;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    if (b < 0xF8)
        return 4;
    return 0;
}

// The cast matters where char is signed: 0xD0 would otherwise be negative and pass as a value
// below 0x80.
inline unsigned char byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

// The code-point walk over the bytes.
// Each step: NUL, invalid lead byte, end of bytes and an overrunning sequence stop the walk.
enum class Stop { None, End, Nul, Invalid, Overrun };

// One step of the code-point walk. On None len is the distance to advance; on Overrun it holds the
// announced length, which must not be used to advance; otherwise it is 0.
Stop stepKind(const std::string& s, size_t pos, size_t& len) {
    if (pos >= s.size()) {
        len = 0;
        return Stop::End;
    }
    unsigned char b = byteAt(s, pos);
    if (b == 0) {
        len = 0;
        return Stop::Nul;
    }
    len = leadLength(b);
    if (len == 0)
        return Stop::Invalid;
    if (pos + len > s.size())
        return Stop::Overrun;
    return Stop::None;
}

// Walks `count` code points from the first byte. Returns the stop met first (None when all were
// walked) and the byte offset reached.
Stop walkTo(const std::string& s, uint64_t count, size_t& offset) {
    // On a stop, offset is the byte that caused it. None only says that count code points were
    // passed, not that another one starts at offset: a count of 0 gives None even for an empty
    // text.
    size_t pos = 0;
    for (uint64_t k = 0; k < count; ++k) {
        size_t len = 0;
        Stop st = stepKind(s, pos, len);
        if (st != Stop::None) {
            offset = pos;
            return st;
        }
        pos += len;
    }
    offset = pos;
    return Stop::None;
}

// Code-point index of the sequence that starts exactly at byte offset `off`, by the code-point walk;
// npos when the walk stops first or passes `off` inside a sequence, or `off` is at a stop.
uint64_t offsetToIndex(const std::string& s, size_t off) {
    // The inverse of walkTo. For the bytes D0 96 61, offset 2 gives index 1, while offset 1 lies
    // inside the first sequence and gives npos.
    size_t pos = 0;
    uint64_t k = 0;
    while (true) {
        size_t len = 0;
        Stop st = stepKind(s, pos, len);
        // This test comes before the offset test, so an offset at the end of the text or at a NUL
        // has no index.
        if (st != Stop::None)
            return kNpos;
        if (pos == off)
            return k;
        pos += len;
        ++k;
        if (pos > off)
            return kNpos;
    }
}

// The byte-preserving unit walk, so editing never loses bytes. It is the code-point walk extended
// past invalid bytes: an invalid lead byte, or a lead byte whose sequence would run past the end, is
// a unit of its own one byte. It stops only at a NUL byte or the end. On text the code-point walk
// reads to its end or to a NUL, the units are exactly its code points.
struct Units {
    std::vector<size_t> starts; // byte offset of each unit
    size_t end = 0;             // byte offset where the walk stopped (NUL or size)
    // Here i must be below count(); offsetOf also takes count() and then gives end, so it can
    // serve as a range limit.
    size_t lengthOf(size_t i) const { return (i + 1 < starts.size() ? starts[i + 1] : end) - starts[i]; }
    size_t count() const { return starts.size(); }
    size_t offsetOf(size_t i) const { return i < starts.size() ? starts[i] : end; }
};

Units unitWalk(const std::string& s) {
    Units u;
    size_t pos = 0;
    while (pos < s.size() && byteAt(s, pos) != 0) {
        u.starts.push_back(pos);
        size_t len = leadLength(byteAt(s, pos));
        // Falling back to one byte keeps the walk moving and keeps pos within the size. The bytes
        // 61 FF 62 give three units, where the code-point walk stops after one.
        if (len == 0 || pos + len > s.size())
            len = 1;
        pos += len;
    }
    u.end = pos;
    return u;
}

std::string cutAtNul(std::string s) {
    size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return s;
}

std::string charBytes(const qvUtf8Char& ch) {
    return ch.Str();
}

// Number parsing uses this fixed locale, so setlocale cannot change the decimal separator. It is
// created on first use and kept until the process ends.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

// ---- Construction and assignment -------------------------------------------------------------------

qvUtf8String::qvUtf8String(qvUtf8String&& other) noexcept : m_str(std::move(other.m_str)) {
    // A moved-from std::string has an unspecified value; the clear makes the source reliably
    // empty.
    other.m_str.clear();
}

// A len of -1 means that text ends at its first NUL. Any other len copies exactly that many bytes,
// NUL bytes included, so m_str may hold bytes that the walks do not reach.
qvUtf8String::qvUtf8String(const char* text, size_t len) {
    if (text == nullptr)
        return;
    if (len == static_cast<size_t>(-1))
        m_str.assign(text);
    else
        m_str.assign(text, len);
}

qvUtf8String::qvUtf8String(const std::string& bytes) : m_str(bytes) {}

qvUtf8String::qvUtf8String(std::string&& bytes) noexcept : m_str(std::move(bytes)) {
    bytes.clear();
}

qvUtf8String::qvUtf8String(const qvUtf8Ptr& p) : qvUtf8String(p.ptr) {}

qvUtf8String::qvUtf8String(const qvAnsiPtr& p) {
    if (p.ptr != nullptr)
        m_str = qvString::AnsiToUtf8(p.ptr);
}

qvUtf8String::qvUtf8String(const std::wstring& text) : m_str(qvString::Utf32ToUtf8(text.c_str())) {}

qvUtf8String::qvUtf8String(const wchar_t* text, size_t len) {
    if (text == nullptr)
        return;
    if (len == static_cast<size_t>(-1)) {
        m_str = qvString::Utf32ToUtf8(text);
    } else {
        // Utf32ToUtf8 reads to a zero unit, and text need not have one at len, so the copy
        // supplies it. A zero within len still ends the text early.
        std::wstring copy(text, len);
        m_str = qvString::Utf32ToUtf8(copy.c_str());
    }
}

qvUtf8String::qvUtf8String(const std::u16string& text) : m_str(qvString::Utf16ToUtf8(text.c_str())) {}

qvUtf8String::qvUtf8String(const char16_t* text, size_t len) {
    if (text == nullptr)
        return;
    if (len == static_cast<size_t>(-1)) {
        m_str = qvString::Utf16ToUtf8(text);
    } else {
        std::u16string copy(text, len);
        m_str = qvString::Utf16ToUtf8(copy.c_str());
    }
}

qvUtf8String::qvUtf8String(const qvUtf8Char& ch, size_t count) {
    std::string bytes = ch.Str();
    m_str.reserve(bytes.size() * count);
    for (size_t i = 0; i < count; ++i)
        m_str += bytes;
}

qvUtf8String& qvUtf8String::MoveFromUtf8String(std::string& bytes) {
    m_str = std::move(bytes);
    bytes.clear();
    return *this;
}

qvUtf8String& qvUtf8String::operator=(qvUtf8String&& other) noexcept {
    // Without this test a self-move would reach the clear below and lose the text.
    if (this != &other) {
        m_str = std::move(other.m_str);
        other.m_str.clear();
    }
    return *this;
}

// The new text is built in full before the old one is dropped, so text may point into this
// string's own bytes.
qvUtf8String& qvUtf8String::operator=(const char* text) {
    return *this = qvUtf8String(text);
}
qvUtf8String& qvUtf8String::operator=(const std::string& bytes) {
    m_str = bytes;
    return *this;
}
qvUtf8String& qvUtf8String::operator=(std::string&& bytes) noexcept {
    m_str = std::move(bytes);
    bytes.clear();
    return *this;
}
qvUtf8String& qvUtf8String::operator=(const qvUtf8Ptr& p) {
    return *this = qvUtf8String(p);
}
qvUtf8String& qvUtf8String::operator=(const qvAnsiPtr& p) {
    return *this = qvUtf8String(p);
}
qvUtf8String& qvUtf8String::operator=(const wchar_t* text) {
    return *this = qvUtf8String(text);
}
qvUtf8String& qvUtf8String::operator=(const std::wstring& text) {
    return *this = qvUtf8String(text);
}
qvUtf8String& qvUtf8String::operator=(const char16_t* text) {
    return *this = qvUtf8String(text);
}
qvUtf8String& qvUtf8String::operator=(const std::u16string& text) {
    return *this = qvUtf8String(text);
}
qvUtf8String& qvUtf8String::operator=(const qvUtf8Char& ch) {
    return *this = qvUtf8String(ch);
}

// ---- Conversion out --------------------------------------------------------------------------------

std::wstring qvUtf8String::ToWstring() const {
    // The conversion ends at the first NUL, and invalid UTF-8 gives an empty result, so an empty
    // result does not prove an empty text.
    return qvString::Utf8ToWstring(m_str.c_str());
}
std::wstring qvUtf8String::ToStdWstring() const {
    return ToWstring();
}
std::string qvUtf8String::ToAnsi() const {
    return qvString::Utf8ToAnsi(m_str.c_str());
}

// ---- Code-point measures ---------------------------------------------------------------------------

uint64_t qvUtf8String::Length() const {
    // A NUL, an invalid lead byte or the end gives the count so far, but a sequence cut off by the
    // end of the text makes the whole length 0. The bytes 61 FF 62 give 1; the bytes 61 D0 give 0.
    size_t pos = 0;
    uint64_t count = 0;
    while (true) {
        size_t len = 0;
        Stop st = stepKind(m_str, pos, len);
        if (st == Stop::Overrun)
            return 0;
        if (st != Stop::None)
            return count;
        pos += len;
        ++count;
    }
}

bool qvUtf8String::Empty() const {
    // Follows the code-point walk, not the byte count: a text that starts with a NUL or an invalid
    // lead byte counts as empty.
    return Length() == 0;
}

qvUtf8Char qvUtf8String::CharAt(uint64_t i) const {
    size_t off = 0;
    // Two checks are needed: walkTo proves that i code points come before this one, and stepKind
    // proves that one starts here. In "ab" index 2 passes the first and fails the second.
    if (walkTo(m_str, i, off) != Stop::None)
        return qvUtf8Char();
    size_t len = 0;
    if (stepKind(m_str, off, len) != Stop::None)
        return qvUtf8Char();
    qvUtf8Char ch;
    ch.AppendString(m_str.substr(off, len));
    return ch;
}

qvUtf8Char qvUtf8String::LastChar() const {
    uint64_t n = Length();
    if (n == 0)
        return qvUtf8Char();
    return CharAt(n - 1);
}

size_t qvUtf8String::CharSize(const char* p) {
    if (p == nullptr)
        return 0;
    return leadLength(static_cast<unsigned char>(*p));
}

// Gives the length announced by the lead byte. The walk may succeed and end at the size, so that
// is tested before the byte is read.
size_t qvUtf8String::SizeOf(uint64_t i) const {
    size_t off = 0;
    if (walkTo(m_str, i, off) != Stop::None)
        return 0;
    if (off >= m_str.size())
        return 0;
    return leadLength(byteAt(m_str, off));
}

// 0 is the answer both for the first character and for an index that has none, so the caller must
// know that i is in range.
size_t qvUtf8String::OffsetOf(uint64_t i) const {
    size_t off = 0;
    if (walkTo(m_str, i, off) != Stop::None)
        return 0;
    if (off >= m_str.size() || leadLength(byteAt(m_str, off)) == 0)
        return 0;
    return off;
}

// p must point into the current bytes of this object, so it cannot be kept across an edit. The end
// and the inside of a sequence give npos.
uint64_t qvUtf8String::PtrToPos(const char* p) const {
    const char* base = m_str.data();
    if (p == nullptr || p < base || p >= base + m_str.size())
        return kNpos;
    return offsetToIndex(m_str, static_cast<size_t>(p - base));
}

uint64_t qvUtf8String::PosToBitPos(uint64_t i) const {
    size_t off = 0;
    Stop st = walkTo(m_str, i, off);
    // Only bad bytes give npos. An index past the end gives the byte offset where the walk ended:
    // in "ab" index 5 gives 2.
    if (st == Stop::Invalid || st == Stop::Overrun)
        return kNpos;
    return off;
}

// ---- Comparison ------------------------------------------------------------------------------------

bool qvUtf8String::operator==(const char* other) const {
    // Null equals only a text with no bytes. The sizes are compared first, which keeps memcmp
    // within both buffers; a text with a NUL inside never equals a C string.
    if (other == nullptr)
        return m_str.empty();
    return std::strlen(other) == m_str.size() && std::memcmp(m_str.data(), other, m_str.size()) == 0;
}
bool qvUtf8String::operator==(const qvUtf8Ptr& other) const {
    return *this == other.ptr;
}
// The other side is converted to UTF-8 first, so an input that cannot be converted compares as the
// empty text.
bool qvUtf8String::operator==(const qvAnsiPtr& other) const {
    return *this == qvUtf8String(other);
}
bool qvUtf8String::operator==(const std::u16string& other) const {
    return *this == qvUtf8String(other);
}
bool qvUtf8String::operator==(const char16_t* other) const {
    return *this == qvUtf8String(other);
}
bool qvUtf8String::operator==(const std::wstring& other) const {
    return *this == qvUtf8String(other);
}
bool qvUtf8String::operator==(const wchar_t* other) const {
    return *this == qvUtf8String(other);
}
bool qvUtf8String::operator==(const qvUtf8Char& other) const {
    return m_str == other.Str();
}
// A byte from 0x80 up is taken as a WINDOWS-1251 character, not as a raw UTF-8 byte.
bool qvUtf8String::operator==(char other) const {
    return *this == qvUtf8Char(other);
}

bool qvUtf8String::operator<(const char* other) const {
    return *this < qvUtf8String(other);
}
// std::string compares unsigned bytes, which for valid UTF-8 is also code-point order, whatever
// the locale.
bool qvUtf8String::operator<(const std::string& other) const {
    return m_str < other;
}
bool qvUtf8String::operator<(const qvUtf8Ptr& other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const qvAnsiPtr& other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const std::u16string& other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const char16_t* other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const std::wstring& other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const wchar_t* other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(const qvUtf8Char& other) const {
    return *this < qvUtf8String(other);
}
bool qvUtf8String::operator<(char other) const {
    return *this < qvUtf8String(qvUtf8Char(other));
}

// These overloads swap the sides and reuse less-than, so the two orders cannot disagree.
bool qvUtf8String::operator>(const char* other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const std::string& other) const {
    return other < m_str;
}
bool qvUtf8String::operator>(const qvUtf8Ptr& other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const qvAnsiPtr& other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const std::u16string& other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const char16_t* other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const std::wstring& other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const wchar_t* other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(const qvUtf8Char& other) const {
    return qvUtf8String(other) < *this;
}
bool qvUtf8String::operator>(char other) const {
    return qvUtf8String(qvUtf8Char(other)) < *this;
}

// ---- Concatenation ---------------------------------------------------------------------------------

qvUtf8String& qvUtf8String::operator+=(const qvUtf8String& other) {
    // Stops at the first NUL of other; the std::string overload below appends every byte.
    m_str.append(other.m_str.c_str());
    return *this;
}
qvUtf8String& qvUtf8String::operator+=(const char* text) {
    if (text != nullptr)
        m_str.append(text);
    return *this;
}
qvUtf8String& qvUtf8String::operator+=(const qvUtf8Ptr& p) {
    return *this += p.ptr;
}
qvUtf8String& qvUtf8String::operator+=(const std::string& bytes) {
    m_str.append(bytes);
    return *this;
}
qvUtf8String& qvUtf8String::operator+=(const qvUtf8Char& ch) {
    m_str.append(ch.Str());
    return *this;
}
qvUtf8String& qvUtf8String::operator+=(const qvAnsiPtr& p) {
    return *this += qvUtf8String(p).m_str;
}
qvUtf8String& qvUtf8String::operator+=(const std::u16string& text) {
    return *this += qvUtf8String(text).m_str;
}
qvUtf8String& qvUtf8String::operator+=(const char16_t* text) {
    return *this += qvUtf8String(text).m_str;
}
qvUtf8String& qvUtf8String::operator+=(const std::wstring& text) {
    return *this += qvUtf8String(text).m_str;
}
qvUtf8String& qvUtf8String::operator+=(const wchar_t* text) {
    return *this += qvUtf8String(text).m_str;
}
qvUtf8String& qvUtf8String::operator+=(char c) {
    return *this += qvUtf8Char(c);
}

// Joins first and cuts after, so a NUL in the left side drops the whole right side too. The
// std::string overload makes no cut and keeps NUL bytes.
qvUtf8String qvUtf8String::operator+(const qvUtf8String& other) const {
    return qvUtf8String(cutAtNul(m_str + other.m_str));
}
qvUtf8String qvUtf8String::operator+(const qvUtf8Char& ch) const {
    return qvUtf8String(cutAtNul(m_str + ch.Str()));
}
qvUtf8String qvUtf8String::operator+(const qvAnsiPtr& p) const {
    return *this + qvUtf8String(p);
}
qvUtf8String qvUtf8String::operator+(const qvUtf8Ptr& p) const {
    return *this + qvUtf8String(p);
}
qvUtf8String qvUtf8String::operator+(const std::u16string& text) const {
    return *this + qvUtf8String(text);
}
qvUtf8String qvUtf8String::operator+(const char16_t* text) const {
    return *this + qvUtf8String(text);
}
qvUtf8String qvUtf8String::operator+(const std::wstring& text) const {
    return *this + qvUtf8String(text);
}
qvUtf8String qvUtf8String::operator+(const wchar_t* text) const {
    return *this + qvUtf8String(text);
}
qvUtf8String qvUtf8String::operator+(char c) const {
    return *this + qvUtf8Char(c);
}
qvUtf8String qvUtf8String::operator+(const std::string& bytes) const {
    return qvUtf8String(m_str + bytes);
}
qvUtf8String qvUtf8String::operator+(const char* text) const {
    // Goes through += because that accepts a null text and then appends nothing.
    qvUtf8String result(*this);
    result += text;
    return result;
}

qvUtf8String operator+(const char* left, const qvUtf8String& right) {
    return qvUtf8String(left) + right;
}
qvUtf8String operator+(const std::string& left, const qvUtf8String& right) {
    return qvUtf8String(left) + right;
}

std::ostream& operator<<(std::ostream& os, const qvUtf8String& s) {
    // An unformatted write: NUL bytes go out too, and the stream's width and fill are ignored.
    return os.write(s.Str().data(), s.Str().size());
}

// ---- Search ----------------------------------------------------------------------------------------

uint64_t qvUtf8String::IndexOf(const qvUtf8String& needle, uint64_t start) const {
    // start and the result are code-point indexes, while the search runs on bytes. In D0 96 61 62
    // the needle "b" is found at byte 3, which offsetToIndex turns into index 2.
    size_t from = 0;
    Stop st = walkTo(m_str, start, from);
    // A start past the end is not refused: the search then begins where the walk ended. Bad bytes
    // before start give npos.
    if (st == Stop::Invalid || st == Stop::Overrun)
        return kNpos;
    size_t found = m_str.find(needle.m_str, from);
    if (found == std::string::npos)
        return kNpos;
    // A match behind a NUL or an invalid lead byte has no code-point index, so it comes out as
    // npos.
    return offsetToIndex(m_str, found);
}
uint64_t qvUtf8String::IndexOf(const qvUtf8Char& ch, uint64_t start) const {
    return IndexOf(qvUtf8String(ch), start);
}
uint64_t qvUtf8String::IndexOf(const char* needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const std::string& needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const qvUtf8Ptr& needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const qvAnsiPtr& needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const std::u16string& needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const char16_t* needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const std::wstring& needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}
uint64_t qvUtf8String::IndexOf(const wchar_t* needle, uint64_t start) const {
    return IndexOf(qvUtf8String(needle), start);
}

uint64_t qvUtf8String::LastIndexOf(const qvUtf8String& needle, uint64_t /*position*/) const {
    if (needle.m_str.empty())
        return kNpos;
    // In valid text a valid needle cannot match inside a sequence, because lead and continuation
    // bytes have separate ranges.
    size_t found = m_str.rfind(needle.m_str);
    if (found == std::string::npos)
        return kNpos;
    return offsetToIndex(m_str, found);
}
uint64_t qvUtf8String::LastIndexOf(const qvUtf8Char& ch, uint64_t position) const {
    return LastIndexOf(qvUtf8String(ch), position);
}
uint64_t qvUtf8String::LastIndexOf(const char* needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const std::string& needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const qvUtf8Ptr& needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const qvAnsiPtr& needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const std::u16string& needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const char16_t* needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const std::wstring& needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}
uint64_t qvUtf8String::LastIndexOf(const wchar_t* needle, uint64_t position) const {
    return LastIndexOf(qvUtf8String(needle), position);
}

bool qvUtf8String::Includes(const qvUtf8String& needle, uint64_t start) const {
    uint64_t n = Length();
    // With start below Length() the walk is known to succeed, so the result of walkTo is not
    // looked at.
    if (n == 0 || start >= n)
        return false;
    size_t off = 0;
    walkTo(m_str, start, off);
    // strstr ends at the first NUL of either side; an empty needle is found at once and gives
    // true.
    return std::strstr(m_str.c_str() + off, needle.m_str.c_str()) != nullptr;
}
bool qvUtf8String::Includes(const qvUtf8Char& ch, uint64_t start) const {
    return Includes(qvUtf8String(ch), start);
}
bool qvUtf8String::Includes(const char* needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const std::string& needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const qvUtf8Ptr& needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const qvAnsiPtr& needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const std::u16string& needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const char16_t* needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const std::wstring& needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}
bool qvUtf8String::Includes(const wchar_t* needle, uint64_t start) const {
    return Includes(qvUtf8String(needle), start);
}

uint64_t qvUtf8String::Find(const qvUtf8Char& ch, bool fromEnd) const {
    return fromEnd ? LastIndexOf(ch, kNpos) : IndexOf(ch, 0);
}
// Looks for s as a whole, unlike the std::string method of this name, which takes s as a set: "bc"
// in "acb" gives npos here.
uint64_t qvUtf8String::find_first_of(const std::string& s, uint64_t pos) const {
    return IndexOf(qvUtf8String(s), pos);
}
uint64_t qvUtf8String::find_first_of(char ch, uint64_t pos) const {
    return IndexOf(qvUtf8Char(ch), pos);
}
uint64_t qvUtf8String::find_last_of(const std::string& s, uint64_t pos) const {
    return LastIndexOf(qvUtf8String(s), pos);
}
uint64_t qvUtf8String::find_last_of(char ch, uint64_t pos) const {
    return LastIndexOf(qvUtf8Char(ch), pos);
}

// ---- StartsWith / EndsWith / IsEqualNoCase ---------------------------------------------------------

bool qvUtf8String::StartsWith(const qvUtf8String& x) const {
    // An empty x matches every text. In EndsWith the size test must come first, as the subtraction
    // would wrap around for a longer x.
    return x.m_str.size() <= m_str.size() && m_str.compare(0, x.m_str.size(), x.m_str) == 0;
}
bool qvUtf8String::EndsWith(const qvUtf8String& x) const {
    return x.m_str.size() <= m_str.size() &&
           m_str.compare(m_str.size() - x.m_str.size(), x.m_str.size(), x.m_str) == 0;
}
bool qvUtf8String::IsEqualNoCase(const qvUtf8String& x) const {
    // Compares lowered copies, so neither object changes. Invalid UTF-8 lowers to the empty
    // result, and that is what is compared.
    return qvString::Utf8ToLower(m_str.c_str()) == qvString::Utf8ToLower(x.m_str.c_str());
}

// The inner call passes a qvUtf8String, which matches the main overload exactly, so the new
// overload does not call itself.
#define QV_FORWARD_KIND(NAME, TYPE)                                                                          \
    bool qvUtf8String::NAME(TYPE x) const {                                                                  \
        return NAME(qvUtf8String(x));                                                                        \
    }
#define QV_FORWARD_ALL_KINDS(NAME)                                                                           \
    QV_FORWARD_KIND(NAME, const qvAnsiPtr&)                                                                  \
    QV_FORWARD_KIND(NAME, const qvUtf8Ptr&)                                                                  \
    QV_FORWARD_KIND(NAME, const std::u16string&)                                                             \
    QV_FORWARD_KIND(NAME, const char16_t*)                                                                   \
    QV_FORWARD_KIND(NAME, const std::wstring&)                                                               \
    QV_FORWARD_KIND(NAME, const wchar_t*)                                                                    \
    QV_FORWARD_KIND(NAME, const qvUtf8Char&)                                                                 \
    QV_FORWARD_KIND(NAME, const char*)                                                                       \
    QV_FORWARD_KIND(NAME, const std::string&)

QV_FORWARD_ALL_KINDS(StartsWith)
QV_FORWARD_ALL_KINDS(EndsWith)
QV_FORWARD_ALL_KINDS(IsEqualNoCase)

#undef QV_FORWARD_ALL_KINDS
#undef QV_FORWARD_KIND

// ---- Extraction ------------------------------------------------------------------------------------
// These work on the byte-preserving unit walk: on text the code-point walk reads fully they give
// the code-point results; where the text holds invalid UTF-8 they keep its bytes as they are.

qvUtf8String qvUtf8String::Substr(uint64_t start, uint64_t count) const {
    Units u = unitWalk(m_str);
    if (start >= u.count() || count == 0)
        return qvUtf8String();
    // start is below u.count() here, so the subtraction cannot wrap, and start + count is computed
    // only when it fits. For "abcde" with start 3 and count 10, 10 > 2 sets last to 5, whose
    // offset is the end.
    uint64_t last = (count == kNpos || count > u.count() - start) ? u.count() : start + count;
    size_t from = u.offsetOf(start);
    size_t to = u.offsetOf(last);
    // A unit can hold a NUL in place of a continuation byte, since the walk reads lead bytes only;
    // the cut ends the result there.
    return qvUtf8String(cutAtNul(m_str.substr(from, to - from)));
}

qvUtf8String qvUtf8String::SubstrToIndex(uint64_t first, uint64_t last) const {
    if (last < first)
        return qvUtf8String();
    return Substr(first, last - first + 1);
}

qvUtf8String qvUtf8String::Left(uint64_t n) const {
    return Substr(0, n);
}

qvUtf8String qvUtf8String::Right(uint64_t n) const {
    uint64_t count = unitWalk(m_str).count();
    // Asking for more than there is gives the empty text, unlike Left, which then gives the whole
    // walked text.
    if (n > count)
        return qvUtf8String();
    return Substr(count - n, kNpos);
}

// The empty text means that ch was not found or that nothing follows it. "a=b=c" with '=' gives
// "b=c".
qvUtf8String qvUtf8String::AfterFirst(const qvUtf8Char& ch) const {
    std::string bytes = charBytes(ch);
    if (bytes.empty())
        return qvUtf8String();
    Units u = unitWalk(m_str);
    for (size_t i = 0; i < u.count(); ++i) {
        if (m_str.compare(u.starts[i], bytes.size(), bytes) == 0) {
            size_t from = u.starts[i] + bytes.size();
            // The rest of the walked text after ch, bytes kept as they are.
            return qvUtf8String(m_str.substr(from, u.end > from ? u.end - from : 0));
        }
    }
    return qvUtf8String();
}

// ---- Editing ---------------------------------------------------------------------------------------

bool qvUtf8String::ReplaceAt(uint64_t i, const qvUtf8Char& ch) {
    uint64_t n = Length();
    // Length() bounds the index, so the walk below cannot stop early and the sequence at off is
    // complete. The new character may have another size.
    if (n == 0 || i >= n)
        return false;
    size_t off = 0;
    walkTo(m_str, i, off);
    size_t len = leadLength(byteAt(m_str, off));
    m_str.replace(off, len, ch.Str());
    return true;
}

bool qvUtf8String::RemoveAt(uint64_t i) {
    return ReplaceAt(i, qvUtf8Char());
}

bool qvUtf8String::InsertAt(uint64_t i, const qvUtf8Char& ch) {
    uint64_t n = Length();
    // Both npos and the length mean append, so index 0 works on an empty text; other indexes above
    // the length are refused.
    if (i == kNpos || i == n) {
        m_str += ch.Str();
        return true;
    }
    if (i > n)
        return false;
    size_t off = 0;
    walkTo(m_str, i, off);
    m_str.insert(off, ch.Str());
    return true;
}

void qvUtf8String::Replace(const qvUtf8Char& from, const qvUtf8Char& to) {
    // An empty to removes the matches. An empty from would match without moving pos, and the loop
    // would not end.
    std::string f = from.Str();
    std::string t = to.Str();
    if (f.empty() || f == t)
        return;
    // One left-to-right pass over the units: each unit that begins with from's bytes has them replaced.
    // On valid text this is the repeated IndexOf + ReplaceAt; invalid bytes do not stop it.
    std::string out;
    out.reserve(m_str.size());
    size_t pos = 0;
    while (pos < m_str.size() && byteAt(m_str, pos) != 0) {
        if (m_str.compare(pos, f.size(), f) == 0) {
            out += t;
            pos += f.size();
            continue;
        }
        size_t len = leadLength(byteAt(m_str, pos));
        if (len == 0 || pos + len > m_str.size())
            len = 1;
        out.append(m_str, pos, len);
        pos += len;
    }
    // Keeps the bytes from the first NUL on. pos must not exceed the size, for which append would
    // throw std::out_of_range.
    out.append(m_str, pos, std::string::npos);
    m_str = std::move(out);
}

void qvUtf8String::Remove(const qvUtf8Char& ch) {
    // Str() returns by value; the const reference keeps that temporary alive to the end of the
    // method.
    const std::string& bytes = ch.Str();
    // Most texts hold no match at all: one byte search settles them without the code-point walk.
    if (bytes.empty() || m_str.find(bytes) == std::string::npos)
        return;
    // One pass that keeps every other unit: erasing each match in place moves the rest of the text
    // every time, which is quadratic on a pretty-printed JSON file of a few megabytes. Bytes the walk
    // does not reach are kept as they are.
    std::string kept;
    kept.reserve(m_str.size());
    size_t pos = 0;
    size_t len = 0;
    while (stepKind(m_str, pos, len) == Stop::None) {
        if (len != bytes.size() || m_str[pos] != bytes[0] || m_str.compare(pos, len, bytes) != 0)
            kept.append(m_str, pos, len);
        pos += len;
    }
    kept.append(m_str, pos, std::string::npos);
    m_str = std::move(kept);
}

bool qvUtf8String::ReplaceString(const qvUtf8String& from, const qvUtf8String& to) {
    // from or to may be this very object: m_str is only read until the last step replaces it.
    const std::string& f = from.m_str;
    const std::string& t = to.m_str;
    // Most texts hold no match at all: one byte search settles them without the code-point walk.
    if (f.empty() || m_str.find(f) == std::string::npos)
        return false;
    // Left to right over the units; the search resumes after each inserted replacement. Bytes the
    // code-point walk would not see (invalid bytes, bytes behind a NUL) are kept as they are.
    std::string out;
    bool replaced = false;
    size_t pos = 0;
    while (pos < m_str.size() && byteAt(m_str, pos) != 0) {
        // The scan goes on in m_str, not in out, so a to that contains from cannot loop. "aaa"
        // with "aa" replaced by "b" gives "ba".
        if (m_str.compare(pos, f.size(), f) == 0) {
            out += t;
            pos += f.size();
            replaced = true;
            continue;
        }
        size_t len = leadLength(byteAt(m_str, pos));
        if (len == 0 || pos + len > m_str.size())
            len = 1;
        out.append(m_str, pos, len);
        pos += len;
    }
    // The first search also sees bytes behind a NUL or inside a sequence, so it can succeed
    // although no unit matched.
    if (!replaced)
        return false;
    out.append(m_str, pos, std::string::npos);
    m_str = std::move(out);
    return true;
}

void qvUtf8String::TrimLeft(const qvUtf8Char& ch) {
    std::string bytes = ch.Str();
    if (bytes.empty())
        return;
    Units u = unitWalk(m_str);
    size_t cut = 0;
    for (size_t i = 0; i < u.count(); ++i) {
        if (u.lengthOf(i) != bytes.size() || m_str.compare(u.starts[i], bytes.size(), bytes) != 0)
            break;
        // The run is only measured here and erased in one move below; without a match cut stays 0.
        cut = u.starts[i] + bytes.size();
    }
    m_str.erase(0, cut);
}

void qvUtf8String::TrimRight(const qvUtf8Char& ch) {
    std::string bytes = ch.Str();
    if (bytes.empty())
        return;
    Units u = unitWalk(m_str);
    size_t cutFrom = u.end;
    // The decrement sits in the test because i is unsigned. For "ab" and two spaces cutFrom goes
    // from 4 to 3 to 2, and two bytes are erased.
    for (size_t i = u.count(); i-- > 0;) {
        if (u.lengthOf(i) != bytes.size() || m_str.compare(u.starts[i], bytes.size(), bytes) != 0)
            break;
        cutFrom = u.starts[i];
    }
    // Ends at u.end, so a NUL and the bytes behind it stay.
    m_str.erase(cutFrom, u.end - cutFrom);
}

void qvUtf8String::Trim(const qvUtf8Char& ch) {
    TrimLeft(ch);
    TrimRight(ch);
}

// The order matters, as each call strips one character only: "x \r\n" loses the newline, then the
// carriage return, then the space.
void qvUtf8String::TrimRightAll() {
    TrimRight('\t');
    TrimRight('\n');
    TrimRight('\r');
    TrimRight(' ');
}

void qvUtf8String::FilterNonPrintableChars() {
    std::string out;
    out.reserve(m_str.size());
    for (char c : m_str) {
        unsigned char b = static_cast<unsigned char>(c);
        // Works on bytes: those of a multi-byte character are all above 0x7E, so it goes as a
        // whole. Tabs, line breaks and NUL bytes go too.
        if (b >= 0x20 && b <= 0x7E)
            out.push_back(c);
    }
    m_str = std::move(out);
}

// A named, non-const object is changed in place; const objects and temporaries give a lowered copy
// instead. Invalid UTF-8 leaves the text empty, and bytes from a NUL on are dropped.
void qvUtf8String::ToLowerCase() & {
    m_str = qvString::Utf8ToLower(m_str.c_str());
}
qvUtf8String qvUtf8String::ToLowerCase() const& {
    return LowerCased();
}
qvUtf8String qvUtf8String::ToLowerCase() && {
    return LowerCased();
}
void qvUtf8String::ToUpperCase() & {
    m_str = qvString::Utf8ToUpper(m_str.c_str());
}
qvUtf8String qvUtf8String::ToUpperCase() const& {
    return UpperCased();
}
qvUtf8String qvUtf8String::ToUpperCase() && {
    return UpperCased();
}
qvUtf8String qvUtf8String::LowerCased() const {
    return qvUtf8String(qvString::Utf8ToLower(m_str.c_str()));
}
qvUtf8String qvUtf8String::UpperCased() const {
    return qvUtf8String(qvString::Utf8ToUpper(m_str.c_str()));
}

// ---- Splitting and joining -------------------------------------------------------------------------

std::vector<qvUtf8String> qvUtf8String::Split(const std::set<qvUtf8Char>& separators) const {
    std::vector<qvUtf8String> pieces;
    Units u = unitWalk(m_str);
    // A text without units gives no pieces, not one empty piece.
    if (u.count() == 0)
        return pieces;
    size_t pieceStart = 0;
    for (size_t i = 0; i < u.count(); ++i) {
        qvUtf8Char unit;
        unit.AppendString(m_str.substr(u.starts[i], u.lengthOf(i)));
        if (separators.count(unit) != 0) {
            // Neighbouring separators give empty pieces: "a,,b" splits into "a", "" and "b".
            pieces.emplace_back(m_str.substr(pieceStart, u.starts[i] - pieceStart));
            pieceStart = u.starts[i] + u.lengthOf(i);
        }
    }
    // Added even when empty: "a," gives "a" and "", and a text without separators gives one piece.
    pieces.emplace_back(m_str.substr(pieceStart, u.end - pieceStart));
    return pieces;
}

std::vector<qvUtf8String> qvUtf8String::Split(const char* separators) const {
    std::set<qvUtf8Char> set;
    if (separators != nullptr) {
        // The code points of the separator text, by the code-point walk.
        std::string sep(separators);
        size_t pos = 0;
        size_t len = 0;
        while (stepKind(sep, pos, len) == Stop::None) {
            qvUtf8Char ch;
            ch.AppendString(sep.substr(pos, len));
            set.insert(ch);
            pos += len;
        }
    }
    return Split(set);
}

qvUtf8String qvUtf8String::Join(const std::vector<qvUtf8String>& parts, const qvUtf8Char& separator) {
    qvUtf8String result;
    std::string sep = separator.Str();
    bool first = true;
    for (const qvUtf8String& part : parts) {
        // The separator goes before each part but the first, so empty parts keep their place.
        if (!first)
            result.m_str += sep;
        first = false;
        result.m_str.append(part.m_str.c_str());
    }
    return result;
}

// ---- Numbers ---------------------------------------------------------------------------------------

bool qvUtf8String::IsInt() const {
    // One walk (per-index lookups give the same answer in quadratic time).
    uint64_t n = Length();
    // The range is not checked: a run of 30 digits passes here, and ToInt refuses it.
    if (n == 0)
        return false;
    size_t pos = 0;
    for (uint64_t i = 0; i < n; ++i) {
        size_t len = 0;
        stepKind(m_str, pos, len);
        unsigned char b = byteAt(m_str, pos);
        bool digit = len == 1 && b >= '0' && b <= '9';
        // n > 1 refuses a lone "-". A plus sign or a space is refused too, although strtol_l
        // accepts them in front of the digits.
        bool leadingMinus = i == 0 && len == 1 && b == '-' && n > 1;
        if (!digit && !leadingMinus)
            return false;
        pos += len;
    }
    return true;
}

// Leading white space is skipped by strtol_l. out is written even on failure, with 0 when there
// are no digits and LONG_MAX or LONG_MIN when out of range, so the result must be checked first.
bool qvUtf8String::ToInt(long& out) const {
    const char* text = m_str.c_str();
    char* end = nullptr;
    // strtol_l does not clear errno on success, so an old ERANGE would be taken for this call's.
    errno = 0;
    long value = strtol_l(text, &end, 10, cLocale());
    bool outOfRange = errno == ERANGE;
    out = value;
    // end equals text when no digits were read, as for an empty text; "12x" fails because end
    // points at the x.
    return end != text && *end == '\0' && !outOfRange;
}

bool qvUtf8String::ToDouble(double& out) const {
    const char* text = m_str.c_str();
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(text, &end, cLocale());
    // A value out of range (overflow or underflow: strtod's ERANGE) or not finite is refused.
    bool outOfRange = errno == ERANGE;
    out = value;
    // isfinite refuses "inf" and "nan", which strtod_l parses without ERANGE.
    return end != text && *end == '\0' && std::isfinite(value) && !outOfRange;
}

// Uses the classic locale, so the separator is a point whatever the global locale. 3.14159 with 2
// decimals gives "3.14"; negative decimals count as 0.
std::string qvUtf8String::DoubleToString(double value, int decimals) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << std::fixed << std::setprecision(decimals < 0 ? 0 : decimals) << value;
    return os.str();
}

// ---- Validation ------------------------------------------------------------------------------------

const char* qvUtf8String::Verify(const char* text) {
    // The result points to the first byte of the first bad sequence; null means valid, also for a
    // null text.
    if (text == nullptr)
        return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // A NUL is not a continuation byte and && tests from left to right, so a sequence cut off by
    // the terminator fails before bytes behind it are read.
    auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    while (*p != 0) {
        unsigned char b = *p;
        if (b < 0x80) {
            ++p;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Leads begin at 0xC2 because 0xC0 and 0xC1 could only encode values that fit in one
            // byte.
            if (!cont(p[1]))
                return reinterpret_cast<const char*>(p);
            p += 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            bool ok;
            // The lead limits the second byte. After 0xE0 it starts at 0xA0, as less would be
            // overlong; after 0xED it ends at 0x9F, as ED A0 80 would be the surrogate U+D800. EF
            // BF BE and EF BF BF, the noncharacters U+FFFE and U+FFFF, are refused too.
            if (b == 0xE0)
                ok = p[1] >= 0xA0 && p[1] <= 0xBF && cont(p[2]);
            else if (b == 0xED)
                ok = p[1] >= 0x80 && p[1] <= 0x9F && cont(p[2]);
            else if (b == 0xEF)
                ok = cont(p[1]) && cont(p[2]) && !(p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF));
            else
                ok = cont(p[1]) && cont(p[2]);
            if (!ok)
                return reinterpret_cast<const char*>(p);
            p += 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            bool ok;
            // The limits come from F0 90 80 80, which is U+10000, and F4 8F BF BF, which is
            // U+10FFFF, the last code point.
            if (b == 0xF0)
                ok = p[1] >= 0x90 && p[1] <= 0xBF && cont(p[2]) && cont(p[3]);
            else if (b == 0xF4)
                ok = p[1] >= 0x80 && p[1] <= 0x8F && cont(p[2]) && cont(p[3]);
            else
                ok = cont(p[1]) && cont(p[2]) && cont(p[3]);
            if (!ok)
                return reinterpret_cast<const char*>(p);
            p += 4;
        } else {
            return reinterpret_cast<const char*>(p);
        }
    }
    return nullptr;
}

bool qvUtf8String::Valid(const char* text) {
    return Verify(text) == nullptr;
}
bool qvUtf8String::Valid(const std::string& text) {
    return Verify(text.c_str()) == nullptr;
}
