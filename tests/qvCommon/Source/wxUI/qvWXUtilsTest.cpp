// the wxWidgets string conversions.
#include "wxUI/qvWXUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(qvWXUtils, Utf8ToWxString) {
    EXPECT_TRUE(qvUtf8StringToWxString(qvUtf8String()).empty());
    EXPECT_EQ(qvUtf8StringToWxString(qvUtf8String("abc")), wxString(L"abc"));
    wxString s = qvUtf8StringToWxString(qvUtf8String("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ(s, wxString(L"\u00e9\u20ac\U0001F600"));
    // The converter rejects invalid UTF-8: the wxString is empty.
    EXPECT_TRUE(qvUtf8StringToWxString(qvUtf8String("a\xFF")).empty());
    EXPECT_TRUE(qvUtf8StringToWxString(qvUtf8String("a\xE2\x82")).empty());
    // Built from c_str(): up to the first NUL.
    EXPECT_EQ(qvUtf8StringToWxString(qvUtf8String(std::string("ab\0c", 4))), wxString(L"ab"));
}

TEST(qvWXUtils, WxStringToUtf8) {
    EXPECT_EQ(wxStringToQvUtf8String(wxString()).Size(), 0u);
    EXPECT_EQ(wxStringToQvUtf8String(wxString(L"abc")).Str(), "abc");
    EXPECT_EQ(wxStringToQvUtf8String(wxString(L"\u00e9\u20ac\U0001F600")).Str(),
              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A lone surrogate, or a value above U+10FFFF, has no UTF-8 form: the result is empty.
    for (wxUint32 value : {0xD800u, 0xDFFFu, 0x110000u}) {
        wxString bad(L"a");
        bad.append(1, wxUniChar(value));
        EXPECT_EQ(wxStringToQvUtf8String(bad).Size(), 0u) << std::hex << value;
    }
    // A NUL inside the wxString is kept.
    wxString withNul(L"a");
    withNul.append(1, wxUniChar(0));
    withNul.append(L"b");
    EXPECT_EQ(wxStringToQvUtf8String(withNul).Str(), std::string("a\0b", 3));
}

TEST(qvWXUtils, RoundTrip) {
    qvUtf8String text("/Volumes/\xD0\x90/\xC3\xA9t\xC3\xA9.prproj");
    EXPECT_EQ(wxStringToQvUtf8String(qvUtf8StringToWxString(text)), text);
}

} // namespace
