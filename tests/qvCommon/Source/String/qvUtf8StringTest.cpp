// the UTF-8 string type: storage, the code-point walk, construction, conversion out,
// measures, comparison and concatenation.
#include "String/qvUtf8String.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <utility>

using hexbytes::H;
using hexbytes::Hex;
using hexbytes::N;
using hexbytes::npos;
using hexbytes::U;

namespace {

// ---- The code-point walk, table-driven ----------------------------------------------------------------

struct WalkCase {
    const char* text; // hex bytes
    // Counts every stored byte, also those behind the point where the walk stops: 61 FF 62 has
    // size 3 but length 1.
    size_t size;
    // Code points the walk passes before it stops. It is 0 for the whole text when the last
    // sequence runs past the end, as in 61 E2 82.
    uint64_t length;
    // Goes with length and not with size, so three stored bytes can still count as empty.
    bool empty;
    std::vector<const char*> chars; // CharAt(0), CharAt(1), ...; the next index is expected empty
    const char* last;               // LastChar()
};

// Holds no state. Each row of the table becomes a test of its own, so one failing row does not
// hide the others.
class Walk : public testing::TestWithParam<WalkCase> {};

// Runs one row through three ways to index and two ways to read the last character. Size() and
// length() count bytes, while Length() with a capital L counts code points, so mixing them up
// shows on any row with a multi-byte character.
TEST_P(Walk, MeasuresAndCharacters) {
    const WalkCase& c = GetParam();
    qvUtf8String s = U(c.text);
    EXPECT_EQ(s.Size(), c.size);
    EXPECT_EQ(s.length(), c.size);
    EXPECT_EQ(s.Length(), c.length);
    EXPECT_EQ(s.Empty(), c.empty);
    for (size_t i = 0; i < c.chars.size(); ++i) {
        EXPECT_EQ(Hex(s.CharAt(i).Str()), N(c.chars[i])) << "index " << i;
        EXPECT_EQ(Hex(s[i].Str()), N(c.chars[i])) << "index " << i;
        EXPECT_EQ(Hex(s.at(i).Str()), N(c.chars[i])) << "index " << i;
    }
    EXPECT_TRUE(s.CharAt(c.chars.size()).Empty()) << "index " << c.chars.size();
    // npos is what PtrToPos gives for no position, so it may well be passed on as an index; it
    // must yield the empty character too.
    EXPECT_TRUE(s.CharAt(npos).Empty());
    EXPECT_EQ(Hex(s.LastChar().Str()), N(c.last));
    EXPECT_EQ(Hex(s.Last().Str()), N(c.last));
}

// The lead byte alone decides how many bytes a character takes. In C3 41 42 the C3 announces two
// bytes and takes 41 with it, so 42 is the second character: size 3, length 2. A byte that cannot
// lead (00, 80, F8, FF in these rows) stops the walk, and what was counted before it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    testing::Values(WalkCase{"", 0, 0, true, {}, ""},
                    WalkCase{"61 C3 A9", 3, 2, false, {"61", "C3 A9"}, "C3 A9"},
                    // Cut inside a character: no code points, though CharAt(0) still holds 61.
                    WalkCase{"61 E2 82", 3, 0, true, {"61"}, ""},
                    // Starts with a continuation byte.
                    WalkCase{"80 61 62", 3, 0, true, {}, ""},
                    // Invalid lead byte in the middle: the walk stops there.
                    WalkCase{"61 FF 62", 3, 1, false, {"61"}, "61"}, WalkCase{"F8 41", 2, 0, true, {}, ""},
                    // NUL inside the text ends the walk.
                    WalkCase{"61 62 00 63", 4, 2, false, {"61", "62"}, "62"},
                    WalkCase{"00 61", 2, 0, true, {}, ""},
                    // Overlong NUL counts as one code point; continuation bytes are not examined.
                    WalkCase{"C0 80", 2, 1, false, {"C0 80"}, "C0 80"},
                    WalkCase{"C3 41 42", 3, 2, false, {"C3 41", "42"}, "42"},
                    WalkCase{"E2 82 00 41", 4, 2, false, {"E2 82 00", "41"}, "41"},
                    // Surrogates and values above U+10FFFF are counted like any other sequence.
                    WalkCase{"ED A0 80 F7 BF BF BF", 7, 2, false, {"ED A0 80", "F7 BF BF BF"}, "F7 BF BF BF"},
                    WalkCase{"F0 9F 98 80 41", 5, 2, false, {"F0 9F 98 80", "41"}, "41"},
                    WalkCase{"E2 82 AC E2 80 94 7A", 7, 3, false, {"E2 82 AC", "E2 80 94", "7A"}, "7A"}));

// A default-constructed string must still hand out a readable pointer to a terminating NUL, both
// from c_str() and from the conversion to const char*.
TEST(qvUtf8String, EmptyStringBasics) {
    qvUtf8String s;
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_TRUE(s.Empty());
    // ASSERT ends the test here on failure, because the next line reads through the pointer.
    ASSERT_NE(s.c_str(), nullptr);
    EXPECT_EQ(s.c_str()[0], '\0');
    EXPECT_EQ(static_cast<const char*>(s)[0], '\0');
}

// The cases sit on both edges of each range of lead bytes: 01 to 7F give 1, C0 to DF give 2, E0 to
// EF give 3, F0 to F7 give 4. The answer 0 stands for a null pointer, NUL, a continuation byte and
// F8 upwards.
TEST(qvUtf8String, CharSize) {
    EXPECT_EQ(qvUtf8String::CharSize(nullptr), 0u);
    const std::vector<std::pair<const char*, size_t>> cases = {
        {"00", 0}, {"01", 1}, {"7F", 1}, {"80", 0}, {"BF", 0}, {"C0", 2}, {"DF", 2},
        {"E0", 3}, {"EF", 3}, {"F0", 4}, {"F7", 4}, {"F8", 0}, {"FF", 0}};
    for (const auto& [hex, expected] : cases) {
        std::string b = H(hex);
        EXPECT_EQ(qvUtf8String::CharSize(b.c_str()), expected) << hex;
    }
}

TEST(qvUtf8String, SizeOfOffsetOfPtrToPosPosToBitPos) {
    // Characters start at byte offsets 0, 1 and 3, and the text ends at 4. The methods report a
    // bad position differently: SizeOf and OffsetOf give 0, PtrToPos gives npos, and PosToBitPos
    // gives npos only when bad bytes bar the way.
    qvUtf8String s = U("61 C3 A9 62");
    EXPECT_EQ(s.SizeOf(0), 1u);
    EXPECT_EQ(s.SizeOf(1), 2u);
    EXPECT_EQ(s.SizeOf(2), 1u);
    EXPECT_EQ(s.SizeOf(3), 0u);
    EXPECT_EQ(s.SizeOf(9), 0u);

    // 0 is the true offset of the first character and also the answer for an index out of range,
    // so a caller has to compare the index with Length() to tell them apart.
    EXPECT_EQ(s.OffsetOf(0), 0u);
    EXPECT_EQ(s.OffsetOf(1), 1u);
    EXPECT_EQ(s.OffsetOf(2), 3u);
    EXPECT_EQ(s.OffsetOf(3), 0u); // i == Length()
    EXPECT_EQ(s.OffsetOf(9), 0u);

    const char* p = s.c_str();
    EXPECT_EQ(s.PtrToPos(p), 0u);
    EXPECT_EQ(s.PtrToPos(p + 1), 1u);
    EXPECT_EQ(s.PtrToPos(p + 2), npos); // inside a character
    EXPECT_EQ(s.PtrToPos(p + 3), 2u);
    // The end of the text is no character, so it has no position here, although PosToBitPos(3)
    // does give its offset 4.
    EXPECT_EQ(s.PtrToPos(p + 4), npos);
    EXPECT_EQ(s.PtrToPos(nullptr), npos);

    // The result counts bytes, not bits: position 2 lies behind 61 and C3 A9, so 1 + 2 = 3.
    EXPECT_EQ(s.PosToBitPos(0), 0u);
    EXPECT_EQ(s.PosToBitPos(1), 1u);
    EXPECT_EQ(s.PosToBitPos(2), 3u);
    EXPECT_EQ(s.PosToBitPos(3), 4u);
    EXPECT_EQ(s.PosToBitPos(9), 4u); // beyond: the walk's stop

    // FF stops the walk at offset 1. Position 1 is that stop and can still be named, but position
    // 2 would need a step over FF and gives npos.
    qvUtf8String bad = U("61 FF 62");
    EXPECT_EQ(bad.PosToBitPos(1), 1u);
    EXPECT_EQ(bad.PosToBitPos(2), npos);
    EXPECT_EQ(bad.OffsetOf(1), 0u);
    EXPECT_EQ(bad.PtrToPos(bad.c_str() + 2), npos);
    EXPECT_EQ(bad.SizeOf(2), 0u);

    // A NUL ends the walk like the end of the text, so a position beyond it gives the NUL's
    // offset, 1, and not npos.
    qvUtf8String withNul = U("61 00 62");
    EXPECT_EQ(withNul.PosToBitPos(5), 1u);

    // E2 announces three bytes and only two are left, so position 2 would lie behind the text.
    qvUtf8String overrun = U("61 E2 82");
    EXPECT_EQ(overrun.PosToBitPos(2), npos);
}

// ---- Construction and assignment ----------------------------------------------------------------------

TEST(qvUtf8String, ConstructFromBytes) {
    EXPECT_EQ(Hex(qvUtf8String("ab").Str()), "61 62");
    // There is no terminator behind 'c'. A plain pointer read ends at the NUL in the middle, and
    // reads with a length must end at 4.
    const char raw[] = {'a', 'b', '\0', 'c'};
    qvUtf8String withNul(raw, 4);
    EXPECT_EQ(withNul.Size(), 4u);
    EXPECT_EQ(withNul.Length(), 2u);
    EXPECT_EQ(qvUtf8String(raw).Size(), 2u); // -1: up to the first NUL
    // The cast names the pointer type and so selects the narrow-character constructor; null gives
    // an empty string.
    EXPECT_EQ(qvUtf8String(static_cast<const char*>(nullptr)).Size(), 0u);
    EXPECT_EQ(qvUtf8String(std::string(raw, 4)).Size(), 4u);
    EXPECT_EQ(qvUtf8String(qvUtf8Ptr(raw)).Size(), 2u);
    EXPECT_EQ(qvUtf8String(qvUtf8Ptr("", raw)).Size(), 2u);
    // Invalid bytes are held as they are.
    EXPECT_EQ(Hex(U("FF FE 80").Str()), "FF FE 80");
}

// Each wchar_t is one code point, so the values used here need a 32-bit wchar_t. A single value
// that UTF-8 cannot hold, such as a surrogate, empties the whole result, including the valid 'a'
// in front of it.
TEST(qvUtf8String, ConstructFromWide) {
    EXPECT_EQ(Hex(qvUtf8String(L"a\u00e9\u20ac\U0001F600").Str()), N("61 C3 A9 E2 82 AC F0 9F 98 80"));
    // 10FFFF is the highest code point, so this is the last value accepted; 110000 below is the
    // first one refused.
    EXPECT_EQ(Hex(qvUtf8String(std::wstring(1, wchar_t(0x10FFFF))).Str()), "F4 8F BF BF");
    const wchar_t surrogate[] = {L'a', wchar_t(0xD800), L'b', 0};
    EXPECT_EQ(qvUtf8String(surrogate).Size(), 0u);
    const wchar_t tooHigh[] = {L'a', wchar_t(0x110000), 0};
    EXPECT_EQ(qvUtf8String(tooHigh).Size(), 0u);
    EXPECT_EQ(qvUtf8String(std::wstring(tooHigh)).Size(), 0u);
    // Length in wide characters, and up to the first 0 value.
    EXPECT_EQ(qvUtf8String(L"abc", 2).Str(), "ab");
    // The 0 ends the text even when a length of 3 is given, unlike the byte constructors, which
    // keep a NUL inside the given length.
    const wchar_t withZero[] = {L'a', 0, L'b'};
    EXPECT_EQ(qvUtf8String(withZero, 3).Str(), "a");
    EXPECT_EQ(qvUtf8String(std::wstring(withZero, 3)).Str(), "a");
}

// U+1F600 takes two char16_t and must be joined into one four-byte sequence; a surrogate without
// its partner empties the result. ANSI bytes are read as WINDOWS-1251: C0 is U+0410 (D0 90), 88 is
// the euro sign (E2 82 AC), and 98 has no character there, so the conversion fails and yields
// nothing.
TEST(qvUtf8String, ConstructFromUtf16AndAnsi) {
    EXPECT_EQ(Hex(qvUtf8String(u"a\u00e9\U0001F600").Str()), N("61 C3 A9 F0 9F 98 80"));
    EXPECT_EQ(Hex(qvUtf8String(std::u16string(u"\u20ac")).Str()), N("E2 82 AC"));
    const char16_t lone[] = {u'a', char16_t(0xD800), 0};
    EXPECT_EQ(qvUtf8String(lone).Size(), 0u);
    EXPECT_EQ(qvUtf8String(u"abc", 2).Str(), "ab");
    EXPECT_EQ(Hex(qvUtf8String(qvAnsiPtr("\xC0\x88")).Str()), N("D0 90 E2 82 AC"));
    EXPECT_EQ(qvUtf8String(qvAnsiPtr("\x98")).Size(), 0u);
    EXPECT_EQ(qvUtf8String(qvAnsiPtr(nullptr)).Size(), 0u);
}

// The count is in characters, not bytes: C3 A9 three times gives six bytes. A count of 0 and an
// empty character both give an empty string.
TEST(qvUtf8String, RepeatAndCharConstructors) {
    qvUtf8Char e;
    e.AppendString(H("C3 A9"));
    EXPECT_EQ(Hex(qvUtf8String(e, 3).Str()), N("C3 A9 C3 A9 C3 A9"));
    EXPECT_EQ(qvUtf8String(e, 0).Size(), 0u);
    EXPECT_EQ(Hex(qvUtf8String(e).Str()), N("C3 A9"));
    EXPECT_EQ(qvUtf8String(qvUtf8Char()).Size(), 0u);
}

TEST(qvUtf8String, FromFixedUtf8CharArray) {
    // Gets filled to its last element without a NUL, so the size of the array is the only bound; a
    // search for a terminator would run past the end.
    char twelve[12];
    for (int i = 0; i < 12; ++i)
        twelve[i] = static_cast<char>('a' + i);
    EXPECT_EQ(qvUtf8String::FromFixedUtf8CharArray(twelve).Str(), "abcdefghijkl");
    // The initialiser zeroes the other 62 elements, so the NUL at index 2 ends the text.
    char sixtyFour[64] = {'a', 'b'};
    EXPECT_EQ(qvUtf8String::FromFixedUtf8CharArray(sixtyFour).Str(), "ab");
    char big[256] = {};
    EXPECT_EQ(qvUtf8String::FromFixedUtf8CharArray(big).Size(), 0u);
    big[0] = '\xC3';
    big[1] = '\xA9';
    EXPECT_EQ(Hex(qvUtf8String::FromFixedUtf8CharArray(big).Str()), "C3 A9");
}

// std::string leaves a moved-from object in an unspecified state, so the empty source checked here
// is a promise of this type. MoveFromUtf8String takes all bytes unchecked, including FF and NUL,
// empties its argument and returns the string itself for chaining.
TEST(qvUtf8String, CopyMoveAndMoveFromUtf8String) {
    qvUtf8String a("hello");
    qvUtf8String b(a);
    EXPECT_EQ(b, a);
    qvUtf8String c(std::move(a));
    EXPECT_EQ(c.Str(), "hello");
    EXPECT_EQ(a.Size(), 0u); // NOLINT(bugprone-use-after-move): a move leaves the source empty
    qvUtf8String d;
    d = std::move(c);
    EXPECT_EQ(d.Str(), "hello");
    EXPECT_EQ(c.Size(), 0u); // NOLINT(bugprone-use-after-move)

    std::string src = H("61 FF 00 62");
    qvUtf8String e;
    qvUtf8String& r = e.MoveFromUtf8String(src);
    EXPECT_EQ(&r, &e);
    EXPECT_TRUE(src.empty());
    EXPECT_EQ(Hex(e.Str()), "61 FF 00 62");
}

// The string is reused throughout, so each assignment must also replace what the one before it
// left.
TEST(qvUtf8String, Assignment) {
    qvUtf8String s;
    s = "abc";
    EXPECT_EQ(s.Str(), "abc");
    // The explicit length keeps the NUL and the y; without it the literal would end at x.
    s = std::string("x\0y", 3);
    EXPECT_EQ(s.Size(), 3u);
    s = qvUtf8Ptr("p");
    EXPECT_EQ(s.Str(), "p");
    s = qvAnsiPtr("\xC0");
    EXPECT_EQ(Hex(s.Str()), "D0 90");
    s = L"\u00e9";
    EXPECT_EQ(Hex(s.Str()), "C3 A9");
    s = std::wstring(L"w");
    EXPECT_EQ(s.Str(), "w");
    s = u"\u00e9";
    EXPECT_EQ(Hex(s.Str()), "C3 A9");
    s = std::u16string(u"v");
    EXPECT_EQ(s.Str(), "v");
    s = qvUtf8Char('z');
    EXPECT_EQ(s.Str(), "z");
    s.Clear();
    EXPECT_EQ(s.Size(), 0u);
}

// ---- Conversion out -----------------------------------------------------------------------------------

TEST(qvUtf8String, ConversionOut) {
    // One character each of one, two and four bytes, so seven bytes become three wide characters.
    qvUtf8String s = U("61 C3 A9 F0 9F 98 80");
    EXPECT_EQ(s.ToWstring(), (std::wstring{L'a', wchar_t(0xE9), wchar_t(0x1F600)}));
    EXPECT_EQ(s.ToStdWstring(), s.ToWstring());
    EXPECT_EQ(s.ToUtf8(), s.Str());
    EXPECT_EQ(s.ToNativeString(), s.Str());
    // The conversion must give the stored string and not a copy, which comparing the addresses
    // proves.
    const std::string& ref = s;
    EXPECT_EQ(&ref, &s.Str());
    // An invalid byte fails the conversion as a whole; the valid 61 before it is not returned.
    EXPECT_TRUE(U("61 FF").ToWstring().empty());
    // Up to the first NUL.
    EXPECT_EQ(U("61 00 62").ToWstring(), L"a");
    EXPECT_EQ(Hex(U("D0 90 E2 82 AC").ToAnsi()), "C0 88");
    EXPECT_TRUE(U("C3 A9").ToAnsi().empty()); // e acute has no WINDOWS-1251 form
}

// ---- Comparison ---------------------------------------------------------------------------------------

TEST(qvUtf8String, EqualityIsByteWise) {
    // Neither the walk nor Length() plays a part in equality. 61 62 and 61 62 00 both have two
    // code points and still differ, because the trailing NUL is a stored byte.
    EXPECT_EQ(U("61 FF 62"), U("61 FF 62"));
    EXPECT_NE(U("61 FF 62"), U("61 FF 63")); // bytes behind the walk's stop still compared
    EXPECT_NE(U("61 62 00 63"), U("61 62 00 64"));
    EXPECT_NE(U("61 62"), U("61 62 00"));
    EXPECT_NE(qvUtf8String("abc"), qvUtf8String("ABC"));
    // e acute precomposed versus e + combining acute.
    EXPECT_NE(U("C3 A9"), U("65 CC 81"));

    qvUtf8String s("abc");
    EXPECT_TRUE(s == "abc");
    EXPECT_TRUE("abc" == s);
    EXPECT_TRUE(s != "abd");
    EXPECT_TRUE(s == std::string("abc"));
    EXPECT_TRUE(std::string("abc") == s);
    EXPECT_TRUE(s == qvUtf8Ptr("abc"));
    EXPECT_TRUE(s != qvUtf8Ptr("ab"));
    // The literal ends at its NUL and gives two bytes against four; a std::string of the same four
    // bytes does match.
    EXPECT_TRUE(qvUtf8String(std::string("ab\0c", 4)) != "ab");
    EXPECT_TRUE(qvUtf8String(std::string("ab\0c", 4)) == std::string("ab\0c", 4));
    // Wide, UTF-16 and ANSI operands count by their UTF-8 form, so the ANSI byte C0 equals D0 90.
    EXPECT_TRUE(U("C3 A9") == L"\u00e9");
    EXPECT_TRUE(U("C3 A9") == std::wstring(L"\u00e9"));
    EXPECT_TRUE(U("C3 A9") == u"\u00e9");
    EXPECT_TRUE(U("C3 A9") == std::u16string(u"\u00e9"));
    EXPECT_TRUE(U("D0 90") == qvAnsiPtr("\xC0"));
    EXPECT_TRUE(qvUtf8String("a") == qvUtf8Char('a'));
    EXPECT_TRUE(qvUtf8String("a") == 'a');
    EXPECT_TRUE(qvUtf8String("ab") != 'a');
    EXPECT_TRUE(s.IsEqual("abc"));
    EXPECT_TRUE(s.IsEqual(qvUtf8String("abc")));
    EXPECT_FALSE(s.IsEqual(L"ab"));
}

// Bytes order as unsigned values, 42 < 61 < 7A < C3. Compared as signed char, C3 would be negative
// and sort before z. A prefix sorts before the longer text.
TEST(qvUtf8String, OrderingIsByteWise) {
    EXPECT_LT(qvUtf8String("B"), qvUtf8String("a"));
    EXPECT_LT(qvUtf8String("ab"), qvUtf8String("abc"));
    EXPECT_LT(qvUtf8String("z"), U("C3 A9"));
    EXPECT_FALSE(qvUtf8String("a") < qvUtf8String("a"));
    EXPECT_GT(U("C3 A9"), qvUtf8String("z"));
    EXPECT_TRUE(qvUtf8String("a") < "b");
    EXPECT_TRUE(qvUtf8String("b") > "a");
    EXPECT_TRUE(qvUtf8String("a") < 'b');
    EXPECT_TRUE(qvUtf8String("a") < std::string("b"));
    EXPECT_TRUE(qvUtf8String("z") < L"\u00e9");

    // std::map orders by operator<, and the keys go in unsorted, so the sequence read back comes
    // from that operator alone.
    std::map<qvUtf8String, int> m{{U("C3 A9"), 3}, {"a", 2}, {"B", 1}, {"ab", 4}};
    std::vector<std::string> keys;
    for (const auto& kv : m)
        keys.push_back(kv.first.Str());
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", H("C3 A9")}));
}

// ---- Concatenation ------------------------------------------------------------------------------------

TEST(qvUtf8String, ConcatenationAndNulBytes) {
    // The type of the right operand decides what happens at a NUL. With std::string or a literal
    // all bytes are joined, 61 62 00 63 78; with qvUtf8String or qvUtf8Char the result ends before
    // withNul's NUL and the x does not appear. As the right operand, withNul gives only 61 62.
    qvUtf8String withNul = U("61 62 00 63");
    EXPECT_EQ(Hex((withNul + qvUtf8String("x")).Str()), "61 62");
    EXPECT_EQ(Hex((withNul + std::string("x")).Str()), "61 62 00 63 78");
    EXPECT_EQ(Hex((withNul + "x").Str()), "61 62 00 63 78");
    EXPECT_EQ(Hex((withNul + qvUtf8Char('x')).Str()), "61 62");
    EXPECT_EQ(Hex((qvUtf8String("x") + withNul).Str()), "78 61 62");
    EXPECT_EQ(Hex(("x" + withNul).Str()), "78 61 62");
    EXPECT_EQ(Hex((std::string("x") + withNul).Str()), "78 61 62");

    qvUtf8String s("a");
    s += withNul; // up to its first NUL
    EXPECT_EQ(s.Str(), "aab");
    s += std::string("\0z", 2); // all bytes
    // Three bytes of aab plus the NUL and z.
    EXPECT_EQ(s.Size(), 5u);
    s.Clear();
    // One += for each operand type; the wide and ANSI operands arrive as two UTF-8 bytes each,
    // which makes nine bytes from seven characters.
    s += "q";
    s += qvUtf8Ptr("r");
    s += qvUtf8Char('s');
    s += 't';
    s += L"\u00e9";
    s += u"!";
    s += qvAnsiPtr("\xC0");
    EXPECT_EQ(Hex(s.Str()), N("71 72 73 74 C3 A9 21 D0 90"));
    s.Append(qvUtf8String("Z"));
    EXPECT_EQ(s.LastChar(), qvUtf8Char('Z'));

    EXPECT_EQ((qvUtf8String("a") + 'b').Str(), "ab");
    EXPECT_EQ((qvUtf8String("a") + L"b").Str(), "ab");
    EXPECT_EQ((qvUtf8String("a") + u"b").Str(), "ab");
    EXPECT_EQ((qvUtf8String("a") + qvUtf8Ptr("b")).Str(), "ab");
    EXPECT_EQ(Hex((qvUtf8String("a") + qvAnsiPtr("\x88")).Str()), N("61 E2 82 AC"));
    // A conversion that fails appends nothing.
    const wchar_t bad[] = {wchar_t(0xD800), 0};
    EXPECT_EQ((qvUtf8String("a") + bad).Str(), "a");
}

// Streaming goes by size, so the NUL does not cut the output. The hash must equal that of a
// std::string with the same bytes.
TEST(qvUtf8String, StreamsAllBytesAndHashes) {
    std::ostringstream os;
    os << U("61 00 62");
    EXPECT_EQ(os.str().size(), 3u);
    EXPECT_EQ(std::hash<qvUtf8String>()(qvUtf8String("abc")), std::hash<std::string>()("abc"));
}

} // namespace
