// the encoding conversions (iconv "UTF-8", "UTF-16LE", "WINDOWS-1251"; the UTF-32 encoder;
// case mapping).
#include "String/qvString.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <thread>

using hexbytes::H;
using hexbytes::Hex;
using hexbytes::N;

namespace {

// ---- UTF-32 to UTF-8 ----------------------------------------------------------------------------------

struct Utf32Case {
    // Unsigned 32-bit numbers, so that values beyond Unicode such as 0xFFFFFFFF can be listed. The
    // test casts them to wchar_t, which therefore has to be 32 bits wide.
    std::vector<uint32_t> values;
    const char* utf8; // hex; "" for the empty result
};

class Utf32ToUtf8 : public testing::TestWithParam<Utf32Case> {};

// All three entry points must agree. The std::wstring overload knows its length but still has to
// stop at the first 0, as the pointer versions do: {0x41, 0, 0xD800} gives 41 there too.
TEST_P(Utf32ToUtf8, EncodesByHand) {
    const Utf32Case& c = GetParam();
    std::wstring w;
    for (uint32_t v : c.values)
        w.push_back(static_cast<wchar_t>(v));
    EXPECT_EQ(Hex(qvString::Utf32ToUtf8(w.c_str())), N(c.utf8));
    EXPECT_EQ(Hex(qvString::WstringToUtf8(w.c_str())), N(c.utf8));
    EXPECT_EQ(Hex(qvString::WstringToUtf8(w)), N(c.utf8));
}

// The values sit on both sides of each change in length: 7F and 80, 7FF and 800, FFFF and 10000,
// with 10FFFF as the last valid one. For 20AC the top four bits give E2, the next six give 82 and
// the last six give AC. A surrogate or a value above 10FFFF empties the whole result, even between
// valid letters.
INSTANTIATE_TEST_SUITE_P(Cases, Utf32ToUtf8,
                         testing::Values(Utf32Case{{}, ""}, Utf32Case{{0x41}, "41"}, Utf32Case{{0x7F}, "7F"},
                                         Utf32Case{{0x80}, "C2 80"}, Utf32Case{{0xE9}, "C3 A9"},
                                         Utf32Case{{0x7FF}, "DF BF"}, Utf32Case{{0x800}, "E0 A0 80"},
                                         Utf32Case{{0x20AC}, "E2 82 AC"}, Utf32Case{{0xFFFF}, "EF BF BF"},
                                         Utf32Case{{0x10000}, "F0 90 80 80"},
                                         Utf32Case{{0x1F600}, "F0 9F 98 80"},
                                         Utf32Case{{0x10FFFF}, "F4 8F BF BF"}, Utf32Case{{0xD800}, ""},
                                         Utf32Case{{0xDFFF}, ""}, Utf32Case{{0x110000}, ""},
                                         Utf32Case{{0xFFFFFFFF}, ""}, Utf32Case{{0x41, 0xD800, 0x42}, ""},
                                         // Up to the first 0 value: what follows is not looked at.
                                         Utf32Case{{0x41, 0, 0xD800}, "41"}));

TEST(qvString, Utf32ToUtf8Null) {
    EXPECT_EQ(qvString::Utf32ToUtf8(nullptr), "");
}

// ---- UTF-8 to UTF-32 ----------------------------------------------------------------------------------

struct Utf8To32Case {
    // Written in hex and turned into bytes by H. The test passes c_str(), so a 00 in the middle
    // ends the input.
    const char* utf8;
    std::vector<uint32_t> values; // empty for the empty result
};

class Utf8ToUtf32 : public testing::TestWithParam<Utf8To32Case> {};

// A character outside the 16-bit range must arrive as one wide character: F0 9F 98 80 gives the
// single value 1F600, not its two UTF-16 halves.
TEST_P(Utf8ToUtf32, GoesThroughUtf16AndJoinsPairs) {
    const Utf8To32Case& c = GetParam();
    std::string bytes = H(c.utf8);
    std::wstring expected;
    for (uint32_t v : c.values)
        expected.push_back(static_cast<wchar_t>(v));
    EXPECT_EQ(qvString::Utf8ToUtf32(bytes.c_str()), expected) << c.utf8;
    EXPECT_EQ(qvString::Utf8ToWstring(bytes.c_str()), expected) << c.utf8;
}

// Any malformed sequence empties the result, so "61 FF" does not yield the leading letter. The bad
// inputs cover an encoded surrogate, an overlong form, a stray trail byte, a cut sequence and a
// value above 10FFFF. In "61 00 FF" the FF lies behind the NUL and does no harm.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf32,
                         testing::Values(Utf8To32Case{"", {}}, Utf8To32Case{"F0 9F 98 80", {0x1F600}},
                                         Utf8To32Case{"61 C3 A9", {0x61, 0xE9}},
                                         Utf8To32Case{"E2 82 AC F4 8F BF BF", {0x20AC, 0x10FFFF}},
                                         Utf8To32Case{"ED A0 80", {}}, Utf8To32Case{"61 FF", {}},
                                         Utf8To32Case{"61 E2 82", {}}, Utf8To32Case{"C0 80", {}},
                                         Utf8To32Case{"80", {}}, Utf8To32Case{"F4 90 80 80", {}},
                                         // Up to the NUL.
                                         Utf8To32Case{"61 00 FF", {0x61}}));

// ---- WINDOWS-1251 ----------------------------------------------------------------------------------------

struct AnsiCase {
    // WINDOWS-1251 bytes in hex.
    const char* ansi;
    const char* utf8; // hex; "" for the empty result
};

class AnsiToUtf8 : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiToUtf8, ConvertsThroughUtf16) {
    const AnsiCase& c = GetParam();
    std::string bytes = H(c.ansi);
    EXPECT_EQ(Hex(qvString::AnsiToUtf8(bytes.c_str())), N(c.utf8)) << c.ansi;
}

// Byte 98 has no character in WINDOWS-1251, so it empties the result wherever it is reached, also
// after a valid 41; in "41 00 98" the NUL comes first and 41 survives. C0 shows the two steps: it
// becomes U+0410 and then D0 90.
INSTANTIATE_TEST_SUITE_P(Cases, AnsiToUtf8,
                         testing::Values(AnsiCase{"", ""}, AnsiCase{"C0", "D0 90"},
                                         AnsiCase{"88", "E2 82 AC"}, AnsiCase{"41 42", "41 42"},
                                         AnsiCase{"98", ""}, AnsiCase{"41 98", ""}, AnsiCase{"D0 98", ""},
                                         AnsiCase{"E0 FF", "D0 B0 D1 8F"}, AnsiCase{"A8 B8", "D0 81 D1 91"},
                                         AnsiCase{"41 00 98", "41"}));

struct Utf8ToAnsiCase {
    const char* utf8;
    const char* ansi;
};

class Utf8ToAnsi : public testing::TestWithParam<Utf8ToAnsiCase> {};

// A character that WINDOWS-1251 lacks is neither replaced nor left out: it fails the whole text.
// Callers can therefore take a result that is not empty as complete.
TEST_P(Utf8ToAnsi, RefusesCharactersWithoutAWindows1251Form) {
    const Utf8ToAnsiCase& c = GetParam();
    std::string bytes = H(c.utf8);
    EXPECT_EQ(Hex(qvString::Utf8ToAnsi(bytes.c_str())), N(c.ansi)) << c.utf8;
}

// C3 A9 is valid UTF-8 but has no place in WINDOWS-1251. In "D0 90 E4 B8 AD" the first character
// would convert to C0, yet the second one empties the result. "61 FF" fails earlier, as broken
// UTF-8.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToAnsi,
                         testing::Values(Utf8ToAnsiCase{"", ""}, Utf8ToAnsiCase{"D0 90 E2 82 AC", "C0 88"},
                                         Utf8ToAnsiCase{"61 62", "61 62"}, Utf8ToAnsiCase{"C3 A9", ""},
                                         Utf8ToAnsiCase{"D0 90 E4 B8 AD", ""}, Utf8ToAnsiCase{"61 FF", ""},
                                         Utf8ToAnsiCase{"D1 8F", "FF"}));

TEST(qvString, AnsiAndUtf16) {
    EXPECT_EQ(qvString::AnsiToUtf16("\xC0\x88"), (std::u16string{char16_t(0x0410), char16_t(0x20AC)}));
    EXPECT_EQ(qvString::AnsiToUtf16("\x98"), u"");
    // The UTF-16 arrays in these tests end with an explicit 0, because the pointer overloads take
    // no length.
    const char16_t units[] = {0x0410, 0x20AC, 0};
    EXPECT_EQ(Hex(qvString::Utf16ToAnsi(units)), "C0 88");
    const char16_t noForm[] = {0x4E2D, 0};
    EXPECT_EQ(qvString::Utf16ToAnsi(noForm), "");
    EXPECT_EQ(qvString::Utf16ToAnsi(nullptr), "");
    EXPECT_EQ(qvString::AnsiToUtf8(nullptr), "");
}

// ---- UTF-16 -------------------------------------------------------------------------------------------

TEST(qvString, Utf8ToUtf16AndBack) {
    // U+1F600 needs a surrogate pair: less 0x10000 it is F600, whose upper ten bits, 3D, give D83D
    // and whose lower ten, 200, give DE00.
    EXPECT_EQ(qvString::Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"),
              (std::u16string{u'a', char16_t(0xE9), char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(qvString::Utf8ToUtf16("a\xFF"), u"");
    EXPECT_EQ(qvString::Utf8ToUtf16(""), u"");
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
    EXPECT_EQ(Hex(qvString::Utf16ToUtf8(pair)), N("61 F0 9F 98 80"));
    // Three ways to break a pair follow: a high half before an ordinary letter, a low half alone,
    // and a high half at the end of the text. Each gives an empty result, not a partial one.
    const char16_t lone[] = {u'a', 0xD83D, u'b', 0};
    EXPECT_EQ(qvString::Utf16ToUtf8(lone), "");
    const char16_t loneLow[] = {0xDE00, 0};
    EXPECT_EQ(qvString::Utf16ToUtf8(loneLow), "");
    const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(qvString::Utf16ToUtf8(highAtEnd), "");
    EXPECT_EQ(qvString::Utf16ToUtf8(nullptr), "");
    EXPECT_EQ(qvString::Utf16ToWstring(pair), (std::wstring{L'a', wchar_t(0x1F600)}));
    EXPECT_EQ(qvString::Utf16ToWstring(std::u16string(pair)), (std::wstring{L'a', wchar_t(0x1F600)}));
    EXPECT_EQ(qvString::Utf16ToWstring(lone), L"");
}

// Without a size the whole text is converted. With a size, the returned vector has exactly that
// many UTF-16 units, cut or padded with zeros; the z versions also keep the last unit for a 0. The
// cut ignores surrogate pairs, so a size of 2 can leave the first half of the emoji on its own.
TEST(qvString, WstringToUtf16) {
    const std::wstring emoji{L'a', wchar_t(0x1F600)};
    EXPECT_EQ(qvString::WstringToUtf16(emoji), (std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(qvString::WstringToUtf16(emoji.c_str()), qvString::WstringToUtf16(emoji));
    const std::wstring bad{L'a', wchar_t(0xD800)};
    EXPECT_EQ(qvString::WstringToUtf16(bad), u"");

    const std::wstring six = L"abcdef";
    // Six letters into four units: the plain version fills all four and has no terminator, while
    // the z version gives up the fourth letter for it.
    EXPECT_EQ(qvString::WstringToUtf16(six, 4), (std::vector<char16_t>{u'a', u'b', u'c', u'd'}));
    EXPECT_EQ(qvString::WstringToUtf16z(six, 4), (std::vector<char16_t>{u'a', u'b', u'c', 0}));
    EXPECT_EQ(qvString::WstringToUtf16(six.c_str(), 4), (std::vector<char16_t>{u'a', u'b', u'c', u'd'}));
    EXPECT_EQ(qvString::WstringToUtf16z(six.c_str(), 4), (std::vector<char16_t>{u'a', u'b', u'c', 0}));
    const std::wstring two = L"ab";
    EXPECT_EQ(qvString::WstringToUtf16(two, 4), (std::vector<char16_t>{u'a', u'b', 0, 0}));
    EXPECT_EQ(qvString::WstringToUtf16z(two, 4), (std::vector<char16_t>{u'a', u'b', 0, 0}));
    EXPECT_TRUE(qvString::WstringToUtf16(two, 0).empty());
    // With size 0 there is no room for a terminator either, so even the z version returns nothing;
    // with size 1 it returns just the 0.
    EXPECT_TRUE(qvString::WstringToUtf16z(two, 0).empty());
    EXPECT_EQ(qvString::WstringToUtf16z(two, 1), (std::vector<char16_t>{0}));
    // A surrogate pair counts as two units.
    EXPECT_EQ(qvString::WstringToUtf16(emoji, 2), (std::vector<char16_t>{u'a', char16_t(0xD83D)}));
}

TEST(qvString, W16Helpers) {
    const char16_t src[] = {u'a', u'b', u'c', 0};
    EXPECT_EQ(w16_strlen(src), 3u);
    EXPECT_EQ(w16_strlen(u""), 0u);
    EXPECT_EQ(w16_strlen(nullptr), 0u);

    char16_t dst[6];
    // 7777 marks units that have not been written, so the checks below can tell an untouched unit
    // from a zero.
    std::fill(std::begin(dst), std::end(dst), char16_t(0x7777));
    EXPECT_EQ(w16_strcpy(dst, src), dst);
    EXPECT_EQ(std::u16string(dst), u"abc");
    // The copy writes three letters and the terminator in dst[3]; dst[4] is the first unit it must
    // leave alone.
    EXPECT_EQ(dst[4], char16_t(0x7777));

    std::fill(std::begin(dst), std::end(dst), char16_t(0x7777));
    EXPECT_EQ(w16_strncpy(dst, src, 5), dst);
    // The count is filled completely: three letters plus two zeros make five, and the sixth unit
    // keeps its mark.
    EXPECT_EQ((std::u16string(dst, 6)), (std::u16string{u'a', u'b', u'c', 0, 0, 0x7777}));

    std::fill(std::begin(dst), std::end(dst), char16_t(0x7777));
    w16_strncpy(dst, src, 2); // no terminating zero
    EXPECT_EQ((std::u16string(dst, 3)), (std::u16string{u'a', u'b', 0x7777}));

    std::fill(std::begin(dst), std::end(dst), char16_t(0x7777));
    // Here the count includes the terminator, so 3 leaves room for two letters and a 0.
    EXPECT_EQ(w16_strncpyz(dst, src, 3), dst);
    EXPECT_EQ((std::u16string(dst, 4)), (std::u16string{u'a', u'b', 0, 0x7777}));

    std::fill(std::begin(dst), std::end(dst), char16_t(0x7777));
    // A count of 0 writes nothing, not even a terminator, so a caller cannot rely on the buffer
    // being ended.
    w16_strncpyz(dst, src, 0);
    EXPECT_EQ(dst[0], char16_t(0x7777));
}

// ---- macEncodeString ----------------------------------------------------------------------------------

TEST(qvString, MacEncodeString) {
    // An empty input and an unknown encoding name on either side both come back as an empty
    // string, so the result alone does not tell them apart.
    EXPECT_EQ(qvString::macEncodeString<std::string>("abc", 0, "UTF-8", "UTF-16LE"), "");
    EXPECT_EQ(qvString::macEncodeString<std::string>("abc", 3, "NO-SUCH-ENCODING", "UTF-8"), "");
    EXPECT_EQ(qvString::macEncodeString<std::u16string>("abc", 3, "UTF-8", "NO-SUCH-ENCODING"), u"");
    // A NUL inside the input ends the result.
    EXPECT_EQ(qvString::macEncodeString<std::u16string>("a\0b", 3, "UTF-8", "UTF-16LE"), u"a");
    // The same cut at the NUL applies when the target has single bytes.
    EXPECT_EQ(qvString::macEncodeString<std::string>("a\0b", 3, "UTF-8", "WINDOWS-1251"), "a");
    // Explicit byte length: the bytes after it are not read.
    EXPECT_EQ(qvString::macEncodeString<std::u16string>("abc", 2, "UTF-8", "UTF-16LE"), u"ab");
    // An incomplete sequence at the end fails the whole conversion.
    EXPECT_EQ(qvString::macEncodeString<std::u16string>("a\xE2\x82", 3, "UTF-8", "UTF-16LE"), u"");
    // UTF-16LE input is little-endian bytes.
    EXPECT_EQ(Hex(qvString::macEncodeString<std::string>("\xAC\x20", 2, "UTF-16LE", "UTF-8")), N("E2 82 AC"));
    // One byte is half a UTF-16 unit, so the input counts as incomplete and nothing is returned.
    EXPECT_EQ(qvString::macEncodeString<std::string>("\xAC", 1, "UTF-16LE", "UTF-8"), "");
    // Three bytes for every two input bytes fit in the four-times area.
    std::string many(3000, '\0');
    // Fills the buffer with 1500 little-endian units of U+20AC. Each becomes three bytes in UTF-8,
    // which gives the 4500 expected below, half as much again as the 3000 bytes put in.
    for (size_t i = 0; i < many.size(); i += 2) {
        many[i] = '\xAC';
        many[i + 1] = '\x20';
    }
    EXPECT_EQ(qvString::macEncodeString<std::string>(many.data(), many.size(), "UTF-16LE", "UTF-8").size(),
              4500u);
}

// ---- Case mapping ---------------------------------------------------------------------------------------

struct CaseCase {
    // All three are hex. The lower and upper forms are each made from this text, not from one
    // another.
    const char* text;
    const char* lower;
    const char* upper;
};

class CaseMapping : public testing::TestWithParam<CaseCase> {};

// Going through N lets the table spell its hex freely, since both sides end up in the form Hex
// writes.
TEST_P(CaseMapping, IsLocaleIndependent) {
    const CaseCase& c = GetParam();
    std::string bytes = H(c.text);
    EXPECT_EQ(Hex(qvString::Utf8ToLower(bytes.c_str())), N(c.lower)) << c.text;
    EXPECT_EQ(Hex(qvString::Utf8ToUpper(bytes.c_str())), N(c.upper)) << c.text;
}

// Mapping can change the length of a text: C4 B0 grows from two bytes to three, and C3 9F turns
// into two letters. A buffer sized from the input would therefore be too small in some cases. 49
// must give 69 whatever the user's language, where Turkish rules would give a dotless i. Malformed
// input empties both forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseMapping,
    testing::Values(CaseCase{"", "", ""},
                    CaseCase{"C3 89 43 4F 4C 45", "C3 A9 63 6F 6C 65", "C3 89 43 4F 4C 45"},
                    CaseCase{"C3 A9", "C3 A9", "C3 89"}, CaseCase{"41 FF", "", ""},
                    CaseCase{"ED A0 80", "", ""}, CaseCase{"61 E2 82", "", ""},
                    // Cyrillic, and a character that maps to two (sharp s upper-cases to SS).
                    CaseCase{"D0 90 D1 8F", "D0 B0 D1 8F", "D0 90 D0 AF"},
                    CaseCase{"C3 9F", "C3 9F", "53 53"},
                    // Capital I with dot above lower-cases to i + combining dot (root locale).
                    CaseCase{"C4 B0", "69 CC 87", "C4 B0"}, CaseCase{"49", "69", "49"},
                    CaseCase{"F0 9F 98 80 41", "F0 9F 98 80 61", "F0 9F 98 80 41"},
                    // Up to the NUL.
                    CaseCase{"41 00 FF", "61", "41"}));

TEST(qvString, CaseMappingNull) {
    EXPECT_EQ(qvString::Utf8ToLower(nullptr), "");
    EXPECT_EQ(qvString::Utf8ToUpper(nullptr), "");
}

// ---- UTF-8 repair ----------------------------------------------------------------------------------------

TEST(qvString, InvalidUtf8BytesAreEachReplaced) {
    // The UTF-8 form of U+FFFD, the replacement character. Each bad byte gets one of its own, so
    // repairing a bad byte adds two bytes to the text.
    const char* const R = "EF BF BD";
    const struct {
        const char* name;
        const char* input;
        // Byte offset of the first bad sequence, counted from its lead byte: in "41 E2 82 42" it
        // is 1, where E2 stands, not 3, where the missing trail byte shows. Valid text gives npos.
        size_t firstInvalid;
        std::string repaired; // hex
    } cases[] = {
        {"valid text of every length", "41 00 C3 A9 E2 82 AC F0 9F 98 80 EF BF BE", std::string::npos,
         "41 00 C3 A9 E2 82 AC F0 9F 98 80 EF BF BE"},
        {"a lone FF", "61 FF 62", 1, std::string("61 ") + R + " 62"},
        {"a lone trail byte", "80", 0, R},
        {"overlong slash", "C0 AF", 0, std::string(R) + " " + R},
        {"overlong three bytes", "E0 80 80", 0, std::string(R) + " " + R + " " + R},
        {"surrogate", "ED A0 80", 0, std::string(R) + " " + R + " " + R},
        {"above U+10FFFF", "F4 90 80 80", 0, std::string(R) + " " + R + " " + R + " " + R},
        {"cut sequence before ASCII", "41 E2 82 42", 1, std::string("41 ") + R + " " + R + " 42"},
        {"cut sequence at the end", "F0 9F 98", 0, std::string(R) + " " + R + " " + R},
    };
    for (const auto& c : cases) {
        // Passed as a std::string with its length, so a 00 byte is ordinary content here: the
        // first case has valid text after it that must survive. The conversions above that take a
        // pointer stop at such a byte.
        const std::string input = H(c.input);
        EXPECT_EQ(qvString::FirstInvalidUtf8Byte(input), c.firstInvalid) << c.name;
        // A cut sequence is not merged into one mark: F0 9F 98 gives three replacements, nine
        // bytes in all.
        EXPECT_EQ(Hex(qvString::Utf8WithInvalidBytesReplaced(input)), N(c.repaired.c_str())) << c.name;
    }
}

// No shared converter: conversions run on many threads at once.
TEST(qvString, ConcurrentConversions) {
    std::vector<std::thread> threads;
    // Atomic because eight threads add to it. They hold it by reference, so it must outlive them.
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 200; ++i) {
                // Mixes a WINDOWS-1251 conversion, a case mapping and a wide conversion, so that
                // different kinds overlap across the threads. A round counts as one failure at
                // most, however many of the three go wrong.
                if (qvString::AnsiToUtf8("\xC0\x88") != "\xD0\x90\xE2\x82\xAC" ||
                    qvString::Utf8ToLower("\xC3\x89") != "\xC3\xA9" ||
                    qvString::Utf8ToUtf32("\xF0\x9F\x98\x80") != std::wstring(1, wchar_t(0x1F600)))
                    ++failures;
            }
        });
    }
    // Joining comes before the count is read, so that all 1600 rounds are in it. It is also
    // required by std::thread, whose destructor ends the program if the thread has not been
    // joined.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
