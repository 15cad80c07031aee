// Searching, cutting, editing, splitting, case mapping and numbers (operations never lose bytes of invalid
// UTF-8; ToInt/ToDouble refuse non-finite and out-of-range values; numbers never depend on the process
// locale).
#include "HexBytes.h"
#include "String/qvUtf8String.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

using hexbytes::H;
using hexbytes::Hex;
using hexbytes::N;
using hexbytes::npos;
using hexbytes::U;

namespace {

// Exercises the text operations of qvUtf8String, from searching and cutting to case mapping,
// validation and number conversion. Most texts are written as hex, built into strings with U or H,
// and results go back through Hex to be compared with expected hex passed through N, so NULs and
// invalid bytes stay visible. Positions and counts are in code points, except in Verify, which
// yields a byte position. Table suites run one check over many rows, while plain tests cover the
// overloads and sequences of edits. The operations differ in how they treat an invalid byte or a
// NUL, and many rows pin exactly that. The two locale tests change process-wide state and put it
// back at their end.
std::vector<std::string> hexPieces(const std::vector<qvUtf8String>& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces)
        out.push_back(Hex(p.Str()));
    return out;
}

// Passes each expected piece through N, so that the list can be compared directly with what
// hexPieces returns.
std::vector<std::string> norm(std::initializer_list<const char*> hexes) {
    std::vector<std::string> out;
    for (const char* h : hexes)
        out.push_back(N(h));
    return out;
}

// ---- IndexOf ------------------------------------------------------------------------------------------

struct IndexCase {
    const char* text;   // hex
    const char* needle; // hex
    // Both start and expected count code points, not bytes: in "61 C3 A9 62" the 62 is byte 3 but
    // has index 2.
    uint64_t start;
    uint64_t expected;
};

class IndexOf : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexOf, FindsByteRunsAtCodePointStarts) {
    const IndexCase& c = GetParam();
    qvUtf8String text = U(c.text);
    qvUtf8String needle = U(c.needle);
    EXPECT_EQ(text.IndexOf(needle, c.start), c.expected);
    EXPECT_EQ(text.IndexOf(needle.Str(), c.start), c.expected);
    // A C string ends at its first NUL. No needle in the table holds one, so this overload must
    // agree with the two above.
    EXPECT_EQ(text.IndexOf(needle.c_str(), c.start), c.expected);
    // Only a needle of one code point fits into a qvUtf8Char, so rows such as "61 62" or the empty
    // needle skip this overload.
    if (needle.Length() == 1) {
        EXPECT_EQ(text.IndexOf(needle.CharAt(0), c.start), c.expected);
    }
}

// An empty needle is found at start itself as long as start lies before the end: in the
// three-character text, start 2 gives 2 but start 3 gives npos. By the same rule an empty text
// gives npos even for start 0. In "61 FF 62" the 62 cannot be reached even with start 2, because
// the walk never gets past FF.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexOf,
    testing::Values(IndexCase{"61 C3 A9 62", "C3 A9", 0, 1}, IndexCase{"61 C3 A9 62", "62", 0, 2},
                    IndexCase{"61 C3 A9 62", "62", 2, 2}, IndexCase{"61 C3 A9 62", "C3 A9", 2, npos},
                    IndexCase{"61 C3 A9 62", "", 0, 0}, IndexCase{"61 C3 A9 62", "", 2, 2},
                    IndexCase{"61 C3 A9 62", "", 3, npos}, IndexCase{"61 C3 A9 62", "62", 3, npos},
                    IndexCase{"", "", 0, npos}, IndexCase{"", "61", 0, npos},
                    // The only byte match lies inside a character.
                    IndexCase{"61 C3 A9", "A9", 0, npos},
                    // The walk stops at FF before the match (searching loses no byte).
                    IndexCase{"61 FF 62", "62", 0, npos}, IndexCase{"61 FF 62", "61", 0, 0},
                    IndexCase{"61 FF 62", "62", 2, npos},
                    // A match behind a NUL is not reported.
                    IndexCase{"61 00 62", "62", 0, npos}, IndexCase{"61 62 61 62", "61 62", 1, 2},
                    IndexCase{"61 62 61 62", "62 61", 0, 1},
                    IndexCase{"E2 80 94 61 E2 80 94", "E2 80 94", 1, 2}));

TEST(qvUtf8StringOps, IndexOfOtherNeedleKinds) {
    qvUtf8String s = U("2F 61 C3 A9 2F 62");
    // The code points are '/' at 0, 'a' at 1, U+00E9 at 2, '/' at 3 and 'b' at 4; the two-byte
    // character moves the byte offsets after it one ahead of these indexes.
    EXPECT_EQ(s.IndexOf('/'), 0u);
    EXPECT_EQ(s.IndexOf('/', 1), 3u);
    EXPECT_EQ(s.IndexOf(L"\u00e9"), 2u);
    EXPECT_EQ(s.IndexOf(std::wstring(L"/b")), 3u);
    EXPECT_EQ(s.IndexOf(u"b"), 4u);
    EXPECT_EQ(s.IndexOf(std::u16string(u"a")), 1u);
    EXPECT_EQ(s.IndexOf(qvUtf8Ptr("b")), 4u);
    // The byte C0 is read as Windows-1251, where it is U+0410, and is converted before the search.
    EXPECT_EQ(qvUtf8String(L"\u0410").IndexOf(qvAnsiPtr("\xC0")), 0u);
    EXPECT_EQ(s.Find('/'), 0u);
    // With true as its second argument Find looks for the last match, so it gives the slash at 3
    // instead of the one at 0.
    EXPECT_EQ(s.Find('/', true), 3u);
    EXPECT_EQ(s.find_first_of(std::string("/b")), 3u); // the whole string, not any of its characters
    EXPECT_EQ(s.find_first_of(std::string("b/")), npos);
    EXPECT_EQ(s.find_first_of('b'), 4u);
    EXPECT_EQ(s.find_first_of('/', 1), 3u);
    EXPECT_EQ(s.find_last_of(std::string("/")), 3u);
    EXPECT_EQ(s.find_last_of('a'), 1u);
}

TEST(qvUtf8StringOps, LastIndexOf) {
    // The last slash is byte 9 but code point 8, since U+00E9 takes two bytes and counts once.
    qvUtf8String path("/usr/lo\xC3\xA9/bin");
    EXPECT_EQ(path.LastIndexOf('/', npos), 8u);
    EXPECT_EQ(path.LastIndexOf(qvUtf8Char('/')), 8u);
    EXPECT_EQ(path.LastIndexOf(qvUtf8String("/")), 8u);
    EXPECT_EQ(path.LastIndexOf("/"), 8u);
    EXPECT_EQ(path.LastIndexOf(std::string("u")), 1u);
    EXPECT_EQ(path.LastIndexOf(L"\u00e9"), 7u);
    EXPECT_EQ(path.LastIndexOf(u"\u00e9"), 7u);
    EXPECT_EQ(qvUtf8String("no-slash").LastIndexOf('/'), npos);
    // Unlike IndexOf, which finds an empty needle at start, LastIndexOf never reports one here.
    EXPECT_EQ(path.LastIndexOf(""), npos);
    EXPECT_EQ(qvUtf8String().LastIndexOf('/'), npos);
    EXPECT_EQ(U("61 C3 A9").LastIndexOf(U("A9")), npos);
    // The last slash is behind FF and has no index. The result is npos; the search does not fall
    // back to the slash at 0.
    EXPECT_EQ(U("2F 61 FF 2F").LastIndexOf('/'), npos); // behind the walk's stop
}

TEST(qvUtf8StringOps, Includes) {
    qvUtf8String s = U("61 C3 A9 62");
    EXPECT_TRUE(s.Includes(""));
    // An empty text does not include even the empty needle, which matches the npos that IndexOf
    // gives for the same pair.
    EXPECT_FALSE(qvUtf8String().Includes(""));
    EXPECT_TRUE(s.Includes("b", 2));
    EXPECT_TRUE(s.Includes("", 2));
    EXPECT_FALSE(s.Includes("", 3)); // start at Length()
    EXPECT_FALSE(s.Includes("b", 3));
    EXPECT_TRUE(s.Includes(qvUtf8Char(L'\u00e9')));
    EXPECT_FALSE(s.Includes(qvUtf8Char(L'\u00e9'), 2));
    // This is where Includes and IndexOf differ: for the same needle IndexOf gives npos, because
    // A9 lies inside a character.
    EXPECT_TRUE(s.Includes(H("A9"))); // a match need not begin at a code-point start
    EXPECT_TRUE(s.Includes(std::string("b")));
    EXPECT_TRUE(s.Includes(L"b"));
    EXPECT_TRUE(s.Includes(u"b"));
    // E2 announces three bytes but only two are left. The whole text then counts as having no code
    // points, so even the valid 'a' in front is not found.
    EXPECT_FALSE(U("61 E2 82").Includes("a")); // overrunning sequence: no code points
    EXPECT_FALSE(U("61 00 62").Includes("b"));
}

// ---- Substr and its kin -------------------------------------------------------------------------------

struct SubstrCase {
    const char* text;
    // Start and count are in code points, and npos as the count takes everything up to the end.
    uint64_t start;
    uint64_t count;
    const char* expected;
};

class Substr : public testing::TestWithParam<SubstrCase> {};

TEST_P(Substr, CopiesCodePoints) {
    const SubstrCase& c = GetParam();
    EXPECT_EQ(Hex(U(c.text).Substr(c.start, c.count).Str()), N(c.expected));
}

// Start 1 with count 2 on "61 C3 A9 62 63" copies three bytes, C3 A9 62. A start at or behind the
// end gives an empty string, and a count that is too large is cut to what is left. Here the walk
// does not stop at an invalid byte as it does in IndexOf: in "61 FF 62", FF is unit 1 and 62 is
// unit 2, so start 2 gives 62.
INSTANTIATE_TEST_SUITE_P(
    Cases, Substr,
    testing::Values(SubstrCase{"61 C3 A9 62 63", 1, 2, "C3 A9 62"},
                    SubstrCase{"61 C3 A9 62 63", 3, npos, "63"}, SubstrCase{"61 C3 A9 62 63", 4, npos, ""},
                    SubstrCase{"61 C3 A9 62 63", 9, npos, ""}, SubstrCase{"61 C3 A9 62 63", 0, 0, ""},
                    SubstrCase{"61 C3 A9 62 63", 0, npos, "61 C3 A9 62 63"},
                    SubstrCase{"61 C3 A9 62 63", 2, 100, "62 63"}, SubstrCase{"", 0, npos, ""},
                    // Result cut at the first NUL; the walk ends at a NUL.
                    SubstrCase{"61 62 00 63", 0, npos, "61 62"}, SubstrCase{"61 62 00 63", 2, npos, ""},
                    // Mended: invalid bytes are kept as they are (each invalid byte counts as one unit).
                    SubstrCase{"61 FF 62", 0, npos, "61 FF 62"}, SubstrCase{"61 FF 62", 1, 1, "FF"},
                    SubstrCase{"61 FF 62", 2, npos, "62"}, SubstrCase{"61 E2 82", 0, npos, "61 E2 82"},
                    SubstrCase{"61 E2 82", 1, npos, "E2 82"}, SubstrCase{"80 61", 0, 1, "80"}));

TEST(qvUtf8StringOps, SubstrKin) {
    qvUtf8String s = U("61 C3 A9 62 63");
    // The second argument is the index of the last character and is included: 1 to 2 takes U+00E9
    // and 'b'. A last index below the first gives an empty string.
    EXPECT_EQ(Hex(s.SubstrToIndex(1, 2).Str()), N("C3 A9 62"));
    EXPECT_EQ(s.SubstrToIndex(2, 1).Str(), "");
    EXPECT_EQ(Hex(s.Left(2).Str()), N("61 C3 A9"));
    EXPECT_EQ(Hex(s.Left(99).Str()), N("61 C3 A9 62 63"));
    EXPECT_EQ(s.Right(2).Str(), "bc");
    EXPECT_EQ(Hex(s.Right(3).Str()), N("C3 A9 62 63"));
    EXPECT_EQ(s.Right(4), s);
    // Asking Right for more than the text holds gives an empty string, whereas Left(99) above
    // gives the whole text. Right(4), the exact length, still gives everything.
    EXPECT_EQ(s.Right(5).Str(), "");
    EXPECT_EQ(Hex(U("61 FF 62").Right(2).Str()), N("FF 62")); // invalid bytes kept
    EXPECT_EQ(s.Right(0).Str(), "");
    // The cut is at the first '=', so later ones stay in the result.
    EXPECT_EQ(qvUtf8String("key=value=x").AfterFirst('=').Str(), "value=x");
    // A missing separator gives an empty string, not the whole text, so the result alone does not
    // tell "key" from "key=".
    EXPECT_EQ(qvUtf8String("key").AfterFirst('=').Str(), "");
    EXPECT_EQ(qvUtf8String("key=").AfterFirst('=').Str(), "");
    EXPECT_EQ(Hex(U("61 E2 80 94 FF 62").AfterFirst(qvUtf8Char(L'\u2014')).Str()), "FF 62");
}

// ---- Split and Join -----------------------------------------------------------------------------------

struct SplitCase {
    const char* text;
    // A set of separator characters, not one separator string: ",;" cuts at a comma as well as at
    // a semicolon. Unlike text and pieces it is not hex.
    const char* separators; // raw bytes
    std::vector<const char*> pieces;
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, KeepsEmptyPieces) {
    const SplitCase& c = GetParam();
    std::vector<std::string> expected;
    for (const char* p : c.pieces)
        expected.push_back(N(p));
    EXPECT_EQ(hexPieces(U(c.text).Split(c.separators)), expected);
}

// A text with n separators gives n + 1 pieces, so a lone comma gives two empty ones; only a text
// without code points, such as "" or one that begins with NUL, gives none. With no separators the
// text comes back as one piece. The dash E2 80 94 must match as a whole character: E2 80 93 shares
// its first two bytes and does not cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    testing::Values(
        SplitCase{"", ",", {}}, SplitCase{"61", ",", {"61"}}, SplitCase{"61 2C 62", ",", {"61", "62"}},
        SplitCase{"2C 61 2C", ",", {"", "61", ""}}, SplitCase{"61 2C 2C 62", ",", {"61", "", "62"}},
        SplitCase{"2C", ",", {"", ""}}, SplitCase{"61 2C 62", "", {"61 2C 62"}},
        SplitCase{"61 2C 62 3B 63", ",;", {"61", "62", "63"}},
        // Multi-byte separator: an em dash, never inside another character.
        SplitCase{"61 E2 80 94 62 E2 80 93 63 E2 80 94", "\xE2\x80\x94", {"61", "62 E2 80 93 63", ""}},
        // The walk ends at a NUL.
        SplitCase{"61 2C 62 00 2C 63", ",", {"61", "62"}}, SplitCase{"00 2C", ",", {}},
        // Mended: invalid bytes stay in their pieces.
        SplitCase{"61 FF 2C 62", ",", {"61 FF", "62"}}, SplitCase{"FF 2C 61", ",", {"FF", "61"}},
        SplitCase{"2C 61 E2 82", ",", {"", "61 E2 82"}}, SplitCase{"61 2C E2 82", ",", {"61", "E2 82"}}));

TEST(qvUtf8StringOps, SplitWithSetAndSeparatorText) {
    std::set<qvUtf8Char> seps{'/', '\\'};
    EXPECT_EQ(hexPieces(qvUtf8String("a/b\\c").Split(seps)), norm({"61", "62", "63"}));
    // An empty set cuts nowhere, the same as empty separator text.
    EXPECT_EQ(hexPieces(qvUtf8String("a/b").Split(std::set<qvUtf8Char>{})), norm({"61 2F 62"}));
    // The separator text is walked by the same rules: its invalid tail is ignored.
    EXPECT_EQ(hexPieces(qvUtf8String("a,b;c").Split(",\xFF;")), norm({"61", "62 3B 63"}));
    // Joining the pieces with the separator gives back the text.
    qvUtf8String text = U("61 FF 2C 2C C3 A9 2C E2 82");
    // Works because Split keeps empty pieces and invalid bytes: the pieces are 61 FF, "", C3 A9
    // and E2 82, and three commas between them restore the text.
    EXPECT_EQ(qvUtf8String::Join(text.Split(","), ','), text);
}

TEST(qvUtf8StringOps, Join) {
    // The separator goes between parts only, so an empty part shows as two commas in a row and a
    // single part gets none.
    EXPECT_EQ(qvUtf8String::Join({"a", "", "b"}, ',').Str(), "a,,b");
    EXPECT_EQ(qvUtf8String::Join({}, ',').Str(), "");
    EXPECT_EQ(qvUtf8String::Join({"a"}, ',').Str(), "a");
    EXPECT_EQ(qvUtf8String::Join({"a", "b"}, qvUtf8Char()).Str(), "ab");
    EXPECT_EQ(Hex(qvUtf8String::Join({"a", "b"}, qvUtf8Char(L'\u2014')).Str()), N("61 E2 80 94 62"));
    EXPECT_EQ(qvUtf8String::Join({U("61 00 62"), "c"}, ',').Str(), "a,c"); // each part up to its first NUL
}

// ---- Editing ------------------------------------------------------------------------------------------

TEST(qvUtf8StringOps, ReplaceString) {
    // Inserted text is not searched again. If it were, replacing "a" with "aa" would find new
    // matches in its own output and never end.
    qvUtf8String s("aXa");
    EXPECT_TRUE(s.ReplaceString("a", "aa"));
    EXPECT_EQ(s.Str(), "aaXaa");
    s = "abc";
    EXPECT_FALSE(s.ReplaceString("x", "y"));
    EXPECT_EQ(s.Str(), "abc");
    // An empty needle is refused: the result is false and the text stays as it was.
    EXPECT_FALSE(s.ReplaceString("", "y"));
    EXPECT_EQ(s.Str(), "abc");
    s = "a--b--";
    EXPECT_TRUE(s.ReplaceString("--", ""));
    EXPECT_EQ(s.Str(), "ab");
    s = U("C3 A9 74 C3 A9");
    EXPECT_TRUE(s.ReplaceString(U("C3 A9"), "e"));
    EXPECT_EQ(s.Str(), "ete");
    s = "<Path>C:\\x</Path>";
    EXPECT_TRUE(s.ReplaceString("C:\\x", "/media/\xC3\xA9"));
    EXPECT_EQ(s.Str(), "<Path>/media/\xC3\xA9</Path>");
    s = "aaa";
    EXPECT_TRUE(s.ReplaceString("aa", "b"));
    // Matches are taken from the left and do not overlap: the first two letters become 'b' and the
    // third is left alone, which gives "ba".
    EXPECT_EQ(s.Str(), "ba");
    s = "";
    EXPECT_FALSE(s.ReplaceString("a", "b"));
}

TEST(qvUtf8StringOps, ReplaceStringKeepsInvalidBytes) {
    // Replacing goes on behind an invalid byte, where IndexOf would stop: both 62 bytes follow FF
    // and both become 63.
    qvUtf8String s = U("61 FF 62 2C 62");
    EXPECT_TRUE(s.ReplaceString("b", "c"));
    EXPECT_EQ(Hex(s.Str()), N("61 FF 63 2C 63"));
    // The cut-off sequence E2 82 at the end does not block the 'b' in front of it, and its bytes
    // are carried over unchanged.
    s = U("62 E2 82");
    EXPECT_TRUE(s.ReplaceString("b", "xy"));
    EXPECT_EQ(Hex(s.Str()), N("78 79 E2 82"));
    // Bytes behind a NUL are kept, not searched.
    s = U("61 00 61");
    EXPECT_TRUE(s.ReplaceString("a", "b"));
    EXPECT_EQ(Hex(s.Str()), N("62 00 61"));
    // A needle that is only part of a character is not matched inside it.
    s = U("61 C3 A9");
    EXPECT_FALSE(s.ReplaceString(U("A9"), "x"));
    EXPECT_EQ(Hex(s.Str()), N("61 C3 A9"));
}

TEST(qvUtf8StringOps, ReplaceCharacter) {
    qvUtf8String path("C:\\Users\\me\\x.prproj");
    path.Replace('\\', '/');
    EXPECT_EQ(path.Str(), "C:/Users/me/x.prproj");
    path.Replace('/', '/');
    EXPECT_EQ(path.Str(), "C:/Users/me/x.prproj");
    // An empty character as the one to look for matches nothing, so the path is not changed.
    path.Replace(qvUtf8Char(), 'x');
    EXPECT_EQ(path.Str(), "C:/Users/me/x.prproj");
    qvUtf8String s = U("61 C3 A9 61");
    // The replacement may have another byte length: each 61 becomes C3 A9, and the text grows from
    // four bytes to six.
    s.Replace('a', qvUtf8Char(L'\u00e9'));
    EXPECT_EQ(Hex(s.Str()), N("C3 A9 C3 A9 C3 A9"));
    // An empty replacement deletes each match. The text held nothing but U+00E9, so it ends up
    // empty.
    s.Replace(qvUtf8Char(L'\u00e9'), qvUtf8Char());
    EXPECT_EQ(s.Str(), "");
    // Replace passes an invalid byte and changes the 5C on both sides of FF, whereas Remove stops
    // at FF.
    s = U("5C FF 5C");
    s.Replace('\\', '/');
    EXPECT_EQ(Hex(s.Str()), N("2F FF 2F"));
}

TEST(qvUtf8StringOps, ReplaceAtRemoveAtInsertAt) {
    qvUtf8String s = U("61 C3 A9 62");
    EXPECT_TRUE(s.ReplaceAt(1, 'e'));
    EXPECT_EQ(s.Str(), "aeb");
    // The length is 3, so the last valid index is 2. An index at the end is refused with false and
    // the text is kept.
    EXPECT_FALSE(s.ReplaceAt(3, 'x'));
    EXPECT_TRUE(s.ReplaceAt(0, qvUtf8Char(L'\u20ac')));
    EXPECT_EQ(Hex(s.Str()), N("E2 82 AC 65 62"));
    EXPECT_TRUE(s.ReplaceAt(1, qvUtf8Char())); // an empty character removes the code point
    EXPECT_EQ(Hex(s.Str()), N("E2 82 AC 62"));
    qvUtf8String overrun = U("61 E2 82");
    // With an overrunning sequence the text has no code points, so index 0 is out of range too,
    // although the first byte is a plain 'x61'.
    EXPECT_FALSE(overrun.ReplaceAt(0, 'x'));
    EXPECT_EQ(Hex(overrun.Str()), N("61 E2 82"));

    s = U("61 C3 A9 62");
    EXPECT_TRUE(s.RemoveAt(1));
    EXPECT_EQ(s.Str(), "ab");
    EXPECT_FALSE(s.RemoveAt(2));
    EXPECT_FALSE(overrun.RemoveAt(0));

    s = "ac";
    EXPECT_TRUE(s.InsertAt(1, 'b'));
    EXPECT_EQ(s.Str(), "abc");
    // Unlike ReplaceAt and RemoveAt, InsertAt accepts the index equal to the length and appends
    // there. npos appends as well, but 9, past the length of 5, is refused.
    EXPECT_TRUE(s.InsertAt(3, 'd'));
    EXPECT_TRUE(s.InsertAt(npos, 'e'));
    EXPECT_EQ(s.Str(), "abcde");
    EXPECT_FALSE(s.InsertAt(9, 'x'));
    EXPECT_TRUE(s.InsertAt(0, qvUtf8Char(L'\u00e9')));
    EXPECT_EQ(Hex(s.Str()), N("C3 A9 61 62 63 64 65"));
}

TEST(qvUtf8StringOps, Remove) {
    qvUtf8String s = U("61 0A 62 0A");
    s.Remove('\n');
    EXPECT_EQ(Hex(s.Str()), "61 62");
    s = U("61 FF 78");
    s.Remove('x'); // the walk stops at FF; the characters after it stay
    EXPECT_EQ(Hex(s.Str()), "61 FF 78");
    s = U("78 78 C3 A9 78");
    s.Remove('x');
    EXPECT_EQ(Hex(s.Str()), "C3 A9");
    s = "abc";
    // Removing the empty character does nothing.
    s.Remove(qvUtf8Char());
    EXPECT_EQ(s.Str(), "abc");
    s = U("09 61 0D 0A 09");
    s.Remove('\n');
    s.Remove('\r');
    s.Remove('\t');
    EXPECT_EQ(s.Str(), "a");
    // Only whole units the walk reaches go: not past a NUL or an overrunning sequence, and not a byte
    // that the walk takes as the second byte of a two-byte sequence.
    struct Case {
        const char* text;
        wchar_t removed;
        const char* left;
    };
    // In "78 E2 78" the E2 claims three bytes where two are left, so the walk ends there and the
    // last 78 stays. In "C3 0A 0A" the C3 takes the first 0A with it, and only the second is
    // removed as a line feed.
    for (const Case& c : {Case{"78 00 78", L'x', "00 78"}, Case{"78 E2 78", L'x', "E2 78"},
                          Case{"C3 0A 0A", L'\n', "C3 0A"}, Case{"C3 A9 61 C3 A9", L'\u00e9', "61"}}) {
        s = U(c.text);
        s.Remove(qvUtf8Char(c.removed));
        EXPECT_EQ(Hex(s.Str()), N(c.left)) << c.text;
    }
}

TEST(qvUtf8StringOps, Trim) {
    qvUtf8String s("  a b  ");
    s.TrimLeft(' ');
    EXPECT_EQ(s.Str(), "a b  ");
    s.TrimRight(' ');
    EXPECT_EQ(s.Str(), "a b");
    s = "xxaxx";
    s.Trim('x');
    EXPECT_EQ(s.Str(), "a");
    s = "xxxx";
    s.Trim('x');
    EXPECT_EQ(s.Str(), "");
    s = U("C3 A9 61 C3 A9");
    s.Trim(qvUtf8Char(L'\u00e9'));
    EXPECT_EQ(s.Str(), "a");
    // TrimRightAll makes one pass for each of tab, line feed, carriage return and space, in that
    // order. Here the text ends in a space, so the first three passes find nothing and only the
    // space goes.
    s = "a\t\n\r ";
    s.TrimRightAll();
    EXPECT_EQ(s.Str(), "a\t\n\r");
    // Read from the end, these characters come in the very order of the passes, so each pass
    // uncovers the next one's character and all four go.
    s = "a \r\n\t";
    s.TrimRightAll();
    EXPECT_EQ(s.Str(), "a");
    s = "a\t\n\r \t";
    s.TrimRightAll(); // tab, then space; the carriage return before the space stays
    EXPECT_EQ(s.Str(), "a\t\n\r");
    s = "a\n ";
    s.TrimRightAll(); // tab, line feed, carriage return, space: the line feed stays
    EXPECT_EQ(s.Str(), "a\n");
}

TEST(qvUtf8StringOps, FilterNonPrintableChars) {
    // The tab and both bytes of U+00E9 fall outside the printable ASCII range and are dropped one
    // by one.
    qvUtf8String s = qvUtf8String("Intel(R)") + std::string("\t\xC3\xA9");
    s.FilterNonPrintableChars();
    EXPECT_EQ(s.Str(), "Intel(R)");
    // The kept range is 20 to 7E, both included. The filter does not stop at the NUL: it drops it
    // and still keeps the 41 behind it.
    s = U("20 7E 7F 1F 00 41 FF");
    s.FilterNonPrintableChars();
    EXPECT_EQ(s.Str(), " ~A");
}

// ---- Case -----------------------------------------------------------------------------------------------

TEST(qvUtf8StringOps, CaseMapping) {
    qvUtf8String s("ABC");
    s.ToLowerCase();
    EXPECT_EQ(s.Str(), "abc");
    s = U("C3 89 43 4F 4C 45");
    s.ToLowerCase();
    EXPECT_EQ(Hex(s.Str()), N("C3 A9 63 6F 6C 65"));
    s.ToUpperCase();
    EXPECT_EQ(Hex(s.Str()), N("C3 89 43 4F 4C 45"));
    // For this invalid text case mapping gives an empty string, so the valid 'A' is not kept
    // either.
    s = U("41 FF");
    s.ToLowerCase();
    EXPECT_EQ(s.Size(), 0u);
    s = U("41 00 42");
    s.ToLowerCase(); // up to the first NUL
    EXPECT_EQ(s.Str(), "a");

    // On a const string ToLowerCase and ToUpperCase return a mapped copy, and c must still be
    // "MiXeD" afterwards. On a non-const string, as above, the same names change the object
    // itself.
    const qvUtf8String c("MiXeD");
    EXPECT_EQ(c.ToLowerCase().Str(), "mixed");
    EXPECT_EQ(c.ToUpperCase().Str(), "MIXED");
    EXPECT_EQ(c.Str(), "MiXeD");
    EXPECT_EQ(qvUtf8String(".PRPROJ").ToLowerCase().Str(), ".prproj");
    EXPECT_EQ(c.LowerCased().Str(), "mixed");
    EXPECT_EQ(c.UpperCased().Str(), "MIXED");
    // Locale-independent mapping: no Turkish dotless i.
    EXPECT_EQ(qvUtf8String("I").LowerCased().Str(), "i");
    // One character may map to several.
    EXPECT_EQ(qvUtf8String("stra\xC3\x9F"
                           "e")
                  .UpperCased()
                  .Str(),
              "STRASSE");
}

TEST(qvUtf8StringOps, IsEqualNoCase) {
    qvUtf8String s = U("C3 89 74 C3 A9");
    EXPECT_TRUE(s.IsEqualNoCase(U("C3 A9 54 C3 89")));
    EXPECT_TRUE(s.IsEqualNoCase(L"\u00c9T\u00c9"));
    EXPECT_TRUE(s.IsEqualNoCase(u"\u00e9t\u00e9"));
    EXPECT_TRUE(qvUtf8String("Abc").IsEqualNoCase("aBC"));
    EXPECT_TRUE(qvUtf8String("Abc").IsEqualNoCase(std::string("ABC")));
    EXPECT_TRUE(qvUtf8String("A").IsEqualNoCase(qvUtf8Char('a')));
    EXPECT_TRUE(qvUtf8String("A").IsEqualNoCase(qvUtf8Ptr("a")));
    // The byte C0 becomes the capital U+0410, whose small form is U+0430, so the text is converted
    // first and then compared without case.
    EXPECT_TRUE(qvUtf8String(L"\u0430").IsEqualNoCase(qvAnsiPtr("\xC0")));
    EXPECT_FALSE(qvUtf8String("abc").IsEqualNoCase("abd"));
}

// ---- StartsWith / EndsWith ------------------------------------------------------------------------------

TEST(qvUtf8StringOps, StartsWithEndsWith) {
    qvUtf8String s = U("C3 A9 74 C3 A9 2E 6C 6F 67");
    // An empty prefix or suffix fits any text, unlike in Includes, where an empty text does not
    // contain the empty needle.
    EXPECT_TRUE(s.StartsWith(""));
    EXPECT_TRUE(s.EndsWith(""));
    EXPECT_TRUE(s.StartsWith(U("C3 A9")));
    EXPECT_TRUE(s.StartsWith(qvUtf8Char(L'\u00e9')));
    EXPECT_TRUE(s.StartsWith(L"\u00e9t"));
    EXPECT_TRUE(s.StartsWith(std::wstring(L"\u00e9t")));
    EXPECT_TRUE(s.StartsWith(u"\u00e9t"));
    EXPECT_TRUE(s.StartsWith(std::u16string(u"\u00e9")));
    EXPECT_TRUE(s.StartsWith(H("C3").c_str())); // bytes, not characters
    EXPECT_TRUE(s.EndsWith(".log"));
    EXPECT_TRUE(s.EndsWith(std::string("log")));
    EXPECT_TRUE(s.EndsWith(qvUtf8Ptr("g")));
    EXPECT_TRUE(s.EndsWith(qvUtf8Char('g')));
    EXPECT_FALSE(s.EndsWith(".LOG"));
    // A needle longer than the text cannot match, even when the text is the beginning or end of
    // it.
    EXPECT_FALSE(qvUtf8String("a").StartsWith("ab"));
    EXPECT_FALSE(qvUtf8String("a").EndsWith("ba"));
    EXPECT_TRUE(qvUtf8String(L"\u0410b").StartsWith(qvAnsiPtr("\xC0")));
    EXPECT_TRUE(qvUtf8String(L"b\u0410").EndsWith(qvAnsiPtr("\xC0")));
}

// ---- Verify / Valid -------------------------------------------------------------------------------------

struct VerifyCase {
    const char* text;
    long invalidAt; // byte offset of the first invalid sequence, -1 when valid
};

class Verify : public testing::TestWithParam<VerifyCase> {};

TEST_P(Verify, FindsTheFirstInvalidSequence) {
    const VerifyCase& c = GetParam();
    std::string bytes = H(c.text);
    // Verify returns a pointer into the bytes it was given, or null when it finds nothing wrong.
    // The bytes must therefore outlive the pointer, and subtracting their start gives the offset.
    const char* bad = qvUtf8String::Verify(bytes.c_str());
    if (c.invalidAt < 0) {
        EXPECT_EQ(bad, nullptr);
    } else {
        // ASSERT leaves the test here, so the subtraction below is not done on a null pointer.
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad - bytes.c_str(), c.invalidAt);
    }
    // Both overloads must agree with Verify. For "61 00 FF" this means that the std::string one,
    // too, ignores what follows the first NUL.
    EXPECT_EQ(qvUtf8String::Valid(bytes), c.invalidAt < 0);
    EXPECT_EQ(qvUtf8String::Valid(bytes.c_str()), c.invalidAt < 0);
}

// The offset is that of the lead byte, not of the byte that breaks the sequence: "61 C2 41" gives
// 1. Rejected are overlong forms such as C0 80 and E0 9F BF, surrogates (ED A0 80), and values
// above U+10FFFF (F4 90 80 80). The well-formed U+FFFE and U+FFFF are rejected as well, while
// U+FFFD passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Verify,
    testing::Values(VerifyCase{"", -1}, VerifyCase{"61 7F", -1}, VerifyCase{"C2 80 DF BF", -1},
                    VerifyCase{"C0 80", 0}, VerifyCase{"C1 BF", 0}, VerifyCase{"61 C2 41", 1},
                    VerifyCase{"E0 A0 80", -1}, VerifyCase{"E0 9F BF", 0}, VerifyCase{"ED 9F BF", -1},
                    VerifyCase{"ED A0 80", 0}, VerifyCase{"E1 80 80 EC BF BF EE 80 80", -1},
                    VerifyCase{"EF BF BD", -1}, VerifyCase{"EF BF BE", 0}, VerifyCase{"61 EF BF BF", 1},
                    VerifyCase{"E2 82", 0}, VerifyCase{"F0 90 80 80", -1}, VerifyCase{"F0 8F BF BF", 0},
                    VerifyCase{"F1 80 80 80 F3 BF BF BF", -1}, VerifyCase{"F4 8F BF BF", -1},
                    VerifyCase{"F4 90 80 80", 0}, VerifyCase{"F5 80 80 80", 0}, VerifyCase{"61 80", 1},
                    VerifyCase{"61 FF", 1}, VerifyCase{"61 00 FF", -1}));

TEST(qvUtf8StringOps, VerifyNull) {
    EXPECT_EQ(qvUtf8String::Verify(nullptr), nullptr);
}

// ---- Numbers --------------------------------------------------------------------------------------------

TEST(qvUtf8StringOps, IsInt) {
    // IsInt looks at the form only: an optional minus and at least one digit. The thirty-digit
    // number passes, so a true result does not promise that ToInt will succeed.
    for (const char* yes : {"0", "-12", "007", "123456789012345678901234567890"})
        EXPECT_TRUE(qvUtf8String(yes).IsInt()) << yes;
    // A leading plus or space is refused here, although ToInt accepts both.
    for (const char* no : {"", "-", "+5", " 5", "5 ", "1.0", "12a", "--1", "1-"})
        EXPECT_FALSE(qvUtf8String(no).IsInt()) << no;
    EXPECT_FALSE(U("31 D9 A3").IsInt());   // a multi-byte digit
    EXPECT_FALSE(U("31 E2 82").IsInt());   // overrunning sequence
    EXPECT_TRUE(U("31 32 00 61").IsInt()); // code points behind the stop are not looked at
}

struct IntCase {
    const char* text;
    bool ok;
    // What out holds after the call, also when the call returns false.
    long value;
};

class ToInt : public testing::TestWithParam<IntCase> {};

TEST_P(ToInt, ParsesBase10) {
    const IntCase& c = GetParam();
    // No row expects -777, so a call that left out untouched would be noticed, even in the rows
    // that fail.
    long out = -777;
    EXPECT_EQ(qvUtf8String(c.text).ToInt(out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
}

// Parsing stops at the first character that does not fit, and anything left over makes the result
// false while out keeps what was read: "42 " gives false and 42, "0x10" gives false and 0. A
// leading zero does not mean octal, so "010" is 10. The row with 9223372036854775807 needs a
// 64-bit long.
INSTANTIATE_TEST_SUITE_P(Cases, ToInt,
                         testing::Values(IntCase{"42", true, 42}, IntCase{" 42", true, 42},
                                         IntCase{"+42", true, 42}, IntCase{"-42", true, -42},
                                         IntCase{"42 ", false, 42}, IntCase{"", false, 0},
                                         IntCase{"abc", false, 0}, IntCase{"0x10", false, 0},
                                         IntCase{"010", true, 10},
                                         IntCase{"9223372036854775807", true, LONG_MAX},
                                         // Mended: out of range is false (out still receives the clamp).
                                         IntCase{"99999999999999999999", false, LONG_MAX},
                                         IntCase{"-99999999999999999999", false, LONG_MIN}));

struct DoubleCase {
    const char* text;
    bool ok;
    double value; // checked when finite
};

class ToDouble : public testing::TestWithParam<DoubleCase> {};

TEST_P(ToDouble, ParsesInTheCLocale) {
    const DoubleCase& c = GetParam();
    double out = -777;
    EXPECT_EQ(qvUtf8String(c.text).ToDouble(out), c.ok) << c.text;
    // The rows for infinity and nan check only the returned bool; nan would not even compare equal
    // to itself.
    if (std::isfinite(c.value)) {
        EXPECT_DOUBLE_EQ(out, c.value) << c.text;
    }
}

// "0x1p3" is a hexadecimal float, 1 times 2 to the power 3, so 8. "1,5" stops at the comma and
// leaves 1 in out. "1e-999" is too small for a double: it is refused, but its value 0 is finite
// and therefore checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDouble,
    testing::Values(DoubleCase{"1.5", true, 1.5}, DoubleCase{"1e2", true, 100},
                    DoubleCase{"-0.25", true, -0.25}, DoubleCase{" 3", true, 3}, DoubleCase{"0x1p3", true, 8},
                    DoubleCase{"1,5", false, 1}, DoubleCase{"", false, 0}, DoubleCase{"x", false, 0},
                    DoubleCase{"1.5 ", false, 1.5}, DoubleCase{"1.7976931348623157e308", true, DBL_MAX},
                    // Mended: non-finite and out-of-range values are false.
                    DoubleCase{"inf", false, INFINITY}, DoubleCase{"-inf", false, -INFINITY},
                    DoubleCase{"nan", false, NAN}, DoubleCase{"1e999", false, INFINITY},
                    DoubleCase{"-1e999", false, -INFINITY}, DoubleCase{"1e-999", false, 0}));

TEST(qvUtf8StringOps, DoubleToString) {
    EXPECT_EQ(qvUtf8String::DoubleToString(1.5, 2), "1.50");
    EXPECT_EQ(qvUtf8String::DoubleToString(2.0, 0), "2");
    EXPECT_EQ(qvUtf8String::DoubleToString(1234567.125, 3), "1234567.125");
    EXPECT_EQ(qvUtf8String::DoubleToString(-0.5, 1), "-0.5");
    // The nearest double to 2.675 lies slightly below it, so rounding to two places goes down to
    // 2.67.
    EXPECT_EQ(qvUtf8String::DoubleToString(2.675, 2), "2.67"); // the same digits as printf("%.2f")
}

// Number parsing and printing never depend on the process locale. The C locale with a decimal comma is
// taken from the system, or built into a temporary folder with localedef when none is installed.
TEST(qvUtf8StringOps, ParsingIgnoresTheProcessLocale) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
    // With a null name setlocale only reports the current locale. The text is copied because a
    // later call may overwrite the buffer it points to.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    bool found = false;
    for (const char* name : candidates) {
        // A null result means that the name is not installed and the locale has not changed, so
        // the next one can be tried.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = true;
            break;
        }
    }
    dmtest::TempDir dir;
    if (!found) {
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            // Has to come before setlocale, which looks in the LOCPATH folder for the locale just
            // built.
            setenv("LOCPATH", dir.path().c_str(), 1);
            found = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        }
    }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Without this check the rest could pass simply because the decimal point had never changed.
    EXPECT_STREQ(probe, "1,5"); // the process locale really is in effect

    double d = 0;
    EXPECT_TRUE(qvUtf8String("1.5").ToDouble(d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    EXPECT_FALSE(qvUtf8String("1,5").ToDouble(d));
    // The comma is not a decimal point here even though the locale says so: reading stops in front
    // of it and leaves 1.
    EXPECT_DOUBLE_EQ(d, 1.0);
    long l = 0;
    EXPECT_TRUE(qvUtf8String("-1234").ToInt(l));
    EXPECT_EQ(l, -1234);
    EXPECT_EQ(qvUtf8String::DoubleToString(1234.5, 2), "1234.50");

    // The locale belongs to the whole process, so it is put back for the tests that run later.
    // EXPECT failures do not leave the function, so these lines are still reached after one.
    std::setlocale(LC_ALL, previous.c_str());
    unsetenv("LOCPATH");
}

namespace {
// Number punctuation with a decimal comma and a dot between thousands. The grouping string holds
// the character with value 3, not the digit '3', and means groups of three digits.
struct CommaGrouping : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(qvUtf8StringOps, PrintingIgnoresTheGlobalCxxLocale) {
    // The locale takes ownership of the facet and deletes it with the last locale that uses it, so
    // there is no delete here.
    std::locale comma(std::locale::classic(), new CommaGrouping);
    std::locale old = std::locale::global(comma);
    // A stream takes the global locale when it is constructed, so the probe must be created after
    // the change above.
    std::ostringstream probe;
    probe << std::fixed << std::setprecision(1) << 1234.5;
    EXPECT_EQ(probe.str(), "1.234,5"); // the global locale really is in effect
    EXPECT_EQ(qvUtf8String::DoubleToString(1234.5, 2), "1234.50");
    // A value above a million would show two separators if the global grouping leaked into the
    // output.
    EXPECT_EQ(qvUtf8String::DoubleToString(1234567.0, 0), "1234567");
    // Puts back the former global locale, as streams created by later tests would otherwise print
    // with commas.
    std::locale::global(old);
}

} // namespace
