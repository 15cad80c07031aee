// qvUtf8Char, one code point as its UTF-8 bytes.
#include "String/qvUtf8Char.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <set>

using hexbytes::H;
using hexbytes::Hex;
using hexbytes::N;

namespace {

// Checks how qvUtf8Char turns one character of several encodings into UTF-8 bytes, and how it
// compares, orders and grows. A table of single bytes drives the parameterised suite; plain tests
// pass wide, UTF-16 and UTF-32 characters. Bytes are mostly compared as hex text, so a wrong one
// is readable in the failure message. Input that stands for no character, such as zero or a lone
// surrogate, must give the empty character.
struct AnsiCharCase {
    unsigned char byte;
    const char* utf8; // hex; "" for the empty character
};

class Utf8CharFromAnsi : public testing::TestWithParam<AnsiCharCase> {};

TEST_P(Utf8CharFromAnsi, ReadsTheByteAsWindows1251) {
    const AnsiCharCase& c = GetParam();
    qvUtf8Char ch(static_cast<char>(c.byte));
    EXPECT_EQ(Hex(ch.Str()), N(c.utf8));
    // Empty() has to agree with the bytes: the rows for 0x00 and 0x98 expect "" and must be empty,
    // the others must not.
    EXPECT_EQ(ch.Empty(), std::string(c.utf8).empty());
}

// In Windows-1251 the byte 0x88 is the euro sign U+20AC, which takes three bytes, E2 82 AC; 0x98
// has no character there and gives the empty one.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8CharFromAnsi,
                         testing::Values(AnsiCharCase{0x00, ""}, AnsiCharCase{0x98, ""},
                                         AnsiCharCase{0x01, "01"}, AnsiCharCase{0x41, "41"},
                                         AnsiCharCase{0x7F, "7F"}, AnsiCharCase{0x80, "D0 82"},
                                         AnsiCharCase{0x88, "E2 82 AC"}, AnsiCharCase{0xA0, "C2 A0"},
                                         AnsiCharCase{0xC0, "D0 90"}, AnsiCharCase{0xFF, "D1 8F"},
                                         AnsiCharCase{0xB9, "E2 84 96"}));

TEST(qvUtf8Char, DefaultIsEmpty) {
    qvUtf8Char ch;
    EXPECT_TRUE(ch.Empty());
    EXPECT_EQ(ch.Size(), 0u);
    EXPECT_EQ(ch.Str(), "");
    EXPECT_FALSE(ch.IsDigit());
}

TEST(qvUtf8Char, FromWideAndUtf16) {
    EXPECT_EQ(Hex(qvUtf8Char(L'\u00e9').Str()), "C3 A9");
    EXPECT_EQ(Hex(qvUtf8Char(U'\U0001F600').Str()), N("F0 9F 98 80"));
    EXPECT_EQ(Hex(qvUtf8Char(char32_t(0x10FFFF)).Str()), N("F4 8F BF BF"));
    EXPECT_TRUE(qvUtf8Char(wchar_t(0)).Empty());
    EXPECT_TRUE(qvUtf8Char(wchar_t(0xD800)).Empty());
    EXPECT_TRUE(qvUtf8Char(char32_t(0x110000)).Empty());
    EXPECT_EQ(Hex(qvUtf8Char(u'\u20ac').Str()), N("E2 82 AC"));
    EXPECT_TRUE(qvUtf8Char(char16_t(0)).Empty());
    EXPECT_TRUE(qvUtf8Char(char16_t(0xDC00)).Empty());
}

TEST(qvUtf8Char, Comparisons) {
    EXPECT_TRUE(qvUtf8Char('A') == 'A');
    EXPECT_TRUE(qvUtf8Char('A') != 'B');
    EXPECT_TRUE(qvUtf8Char('\xC0') == qvUtf8Char(L'\u0410'));
    EXPECT_TRUE(qvUtf8Char(L'\u0410') == '\xC0'); // the char is read as WINDOWS-1251
    EXPECT_TRUE(qvUtf8Char(L'\u0410') == u'\u0410');
    EXPECT_TRUE(qvUtf8Char(L'\u0410') == U'\u0410');
    EXPECT_TRUE(qvUtf8Char(L'\u0410') == L'\u0410');
    EXPECT_TRUE(qvUtf8Char(L'x') != L'y');
    EXPECT_TRUE(qvUtf8Char() == qvUtf8Char('\0'));
    EXPECT_TRUE(qvUtf8Char() == '\x98');
}

TEST(qvUtf8Char, IsDigit) {
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_TRUE(qvUtf8Char(c).IsDigit()) << c;
    EXPECT_FALSE(qvUtf8Char('a').IsDigit());
    EXPECT_FALSE(qvUtf8Char('/').IsDigit());
    EXPECT_FALSE(qvUtf8Char(L'\u0663').IsDigit()); // Arabic-Indic three
    qvUtf8Char two;
    // The object now holds two digits, and IsDigit accepts a single one only.
    two.AppendString("12");
    EXPECT_FALSE(two.IsDigit());
}

TEST(qvUtf8Char, AppendStringAndSetOrdering) {
    qvUtf8Char ch;
    // C3 alone is half a sequence. AppendString joins raw bytes, so the A9 that follows completes
    // U+00E9.
    ch.AppendString(H("C3"));
    ch.AppendString(H("A9"));
    EXPECT_EQ(ch, qvUtf8Char(L'\u00e9'));
    // The second ',' equals the first, so four items leave three in the set.
    std::set<qvUtf8Char> set{',', ';', qvUtf8Char(L'\u2014'), ','};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count(qvUtf8Char(';')), 1u);
    EXPECT_EQ(set.count(qvUtf8Char(L'\u2014')), 1u);
    EXPECT_EQ(set.count(qvUtf8Char('.')), 0u);
    // Ordered by unsigned bytes: ASCII before multi-byte characters.
    EXPECT_TRUE(qvUtf8Char('z') < qvUtf8Char(L'\u00e9'));
}

} // namespace
