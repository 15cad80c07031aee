// the string holder handed to the Blackmagic RAW SDK.
#include "String/qvBSTR.h"
#include "HexBytes.h"

#include <gtest/gtest.h>

using hexbytes::H;
using hexbytes::Hex;

namespace {

TEST(qvBSTR, HoldsNothingUntilSet) {
    qvBSTR b;
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.ToString(), "");
    EXPECT_EQ(b.ToQvUtf8String().Size(), 0u);
    EXPECT_EQ(b.ToWstring(), L"");
    b.release(); // releasing an empty holder is harmless
    EXPECT_TRUE(b.IsNull());
}

TEST(qvBSTR, SetToStringRelease) {
    qvBSTR b;
    // The string made by H is gone once this statement ends, so the later reads pass only if the
    // holder keeps its own copy of the bytes.
    b.SetFromUtf8Str(H("C3 A9").c_str());
    EXPECT_FALSE(b.IsNull());
    EXPECT_EQ(Hex(b.ToString()), "C3 A9");
    EXPECT_EQ(b.ToQvUtf8String(), qvUtf8String(H("C3 A9")));
    EXPECT_EQ(b.ToWstring(), std::wstring(1, wchar_t(0xE9)));
    b.release();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(b.ToString(), "");
}

// The inputs are a byte that UTF-8 never uses, an encoded surrogate, an overlong form and a
// sequence cut short. A valid 61 in front does not help: no partial text is kept.
TEST(qvBSTR, InvalidUtf8LeavesTheHolderNull) {
    for (const char* hex : {"61 FF", "ED A0 80", "C0 80", "61 E2 82"}) {
        qvBSTR b;
        b.SetFromUtf8Str(H(hex).c_str());
        EXPECT_TRUE(b.IsNull()) << hex;
        EXPECT_EQ(b.ToString(), "") << hex;
    }
    qvBSTR b;
    b.SetFromUtf8Str(nullptr);
    EXPECT_TRUE(b.IsNull());
    b.SetFromUtf8Str("");
    EXPECT_FALSE(b.IsNull()); // an empty string is a string
    EXPECT_EQ(b.ToString(), "");
    b.release();
}

// Unlike SetFromUtf8Str, the path setter does not check the encoding. E9 followed by 2F is broken
// UTF-8, yet it must come back unchanged, or the path would name another file.
TEST(qvBSTR, APathIsHeldByteForByteEvenWhenItIsNotUtf8) {
    for (const char* hex : {"2F 63 61 66 E9 2F 61", "61 FF", "ED A0 80", "C3 A9"}) {
        qvBSTR b;
        b.SetFromPathBytes(H(hex).c_str());
        EXPECT_FALSE(b.IsNull()) << hex;
        EXPECT_EQ(Hex(b.ToString()), hex);
        b.release();
    }
    qvBSTR b;
    b.SetFromPathBytes(nullptr);
    EXPECT_TRUE(b.IsNull());
}

TEST(qvBSTR, SetFromUtf16Wstr) {
    qvBSTR b;
    b.SetFromUtf16Wstr(L"/media/\u00e9\U0001F600.braw");
    EXPECT_EQ(b.ToString(), "/media/\xC3\xA9\xF0\x9F\x98\x80.braw");
    b.release();
    const wchar_t bad[] = {L'a', wchar_t(0xD800), 0};
    b.SetFromUtf16Wstr(bad); // the wide text converts to the empty string, which is held
    EXPECT_EQ(b.ToString(), "");
    b.release();
}

// The size is the exact number of characters written: the text is cut or padded with zeros to fit
// it. The X filling shows where writing stopped; with size 5, "abc" gets two zeros and the sixth X
// survives.
TEST(qvBSTR, FillStrAndFillWstr) {
    qvBSTR b;
    b.SetFromUtf8Str("abc");
    char buf[6];
    std::fill(std::begin(buf), std::end(buf), 'X');
    b.FillStr(buf, 5);
    EXPECT_EQ(std::string(buf, 6), std::string("abc\0\0X", 6));
    std::fill(std::begin(buf), std::end(buf), 'X');
    b.FillStr(buf, 3); // no terminating NUL
    EXPECT_EQ(std::string(buf, 4), "abcX");

    wchar_t wbuf[6];
    std::fill(std::begin(wbuf), std::end(wbuf), L'X');
    b.FillWstr(wbuf, 5);
    EXPECT_EQ(std::wstring(wbuf, 6), std::wstring(L"abc\0\0X", 6));
    std::fill(std::begin(wbuf), std::end(wbuf), L'X');
    b.FillWstr(wbuf, 2);
    EXPECT_EQ(std::wstring(wbuf, 3), L"abX");
    b.release();

    std::fill(std::begin(wbuf), std::end(wbuf), L'X');
    b.FillWstr(wbuf, 3); // nothing held: zero-filled
    EXPECT_EQ(std::wstring(wbuf, 4), std::wstring(L"\0\0\0X", 4));
}

TEST(qvBSTR, SettingAgainReplacesTheText) {
    qvBSTR b;
    b.SetFromUtf8Str("first");
    b.SetFromUtf8Str("second");
    EXPECT_EQ(b.ToString(), "second");
    // A failed set also drops the earlier text, so "second" must not linger after it.
    b.SetFromUtf8Str("\xFF");
    EXPECT_TRUE(b.IsNull());
}

} // namespace
