/*
 * Checks the drawing helpers with fixed numbers: text height, colour scaling, font copying and
 * joining UTF-8 with wide text. None of these tests needs a window.
 */
#include "wxUI/qvWXDrawUtils.h"

#include <gtest/gtest.h>

#include <wx/font.h>

namespace {

TEST(qvWXDrawUtils, TextHeightIsTwelveTenthsPerLineTruncated) {
    struct Case {
        int charHeight, lines, expected;
    };
    // The product is cut, not rounded: 13 x 8 x 1.2 = 124.8 gives 124, and 7 x 3 x 1.2 = 25.2
    // gives 25.
    for (const Case& c : {Case{13, 8, 124}, Case{10, 1, 12}, Case{0, 8, 0}, Case{7, 3, 25}}) {
        wxSize size(0, c.charHeight);
        EXPECT_EQ(ComputeTextHeight(&size, c.lines), c.expected) << c.charHeight << " x " << c.lines;
    }
}

TEST(qvWXDrawUtils, ColourMultiplyTruncatesAndMakesOpaque) {
    const wxColour source(200, 100, 7, 10);
    // Each channel is multiplied first and divided after, dropping the rest: 100 x 6 / 7 = 85.7
    // gives 85.
    const wxColour six = NewColorMultiply(&source, 6, 7);
    EXPECT_EQ(six, wxColour(171, 85, 6, 255));
    const wxColour grey(236, 236, 236);
    EXPECT_EQ(NewColorMultiply(&grey, 5, 7), wxColour(168, 168, 168, 255));
    EXPECT_EQ(NewColorMultiply(&grey, 1, 1), grey);
}

TEST(qvWXDrawUtils, DeepCloneSharesNothingWithTheSource) {
    const wxFont source = *wxNORMAL_FONT;
    wxFont copy = DeepCloneFont(source);
    ASSERT_TRUE(copy.IsOk());
    EXPECT_EQ(copy.GetPointSize(), source.GetPointSize());
    copy.MakeBold();
    copy.SetPointSize(source.GetPointSize() + 5);
    EXPECT_EQ(source.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_NE(source.GetPointSize(), copy.GetPointSize());
    EXPECT_FALSE(DeepCloneFont(wxFont()).IsOk());
}

TEST(qvWXDrawUtils, Utf8PlusWxString) {
    EXPECT_EQ((qvUtf8String("a\xC3\xA9") + wxString(L"\u20ac")).Str(), "a\xC3\xA9\xE2\x82\xAC");
    wxString bad(L"x");
    bad.append(1, wxUniChar(0xD800u));
    // A lone surrogate has no UTF-8 form, so the whole wide operand adds nothing, not even its
    // valid "x".
    EXPECT_EQ((qvUtf8String("a") + bad).Str(), "a");
    EXPECT_EQ(QV_GetDPIScaleFactor(nullptr), 1.0);
}

} // namespace
