/*
 * Checks formatting from wide format strings into UTF-8 and what reaches standard output.
 */
#include "Utils/qvTextOutput.h"

#include <gtest/gtest.h>

#include <string>

TEST(QvTextOutput, FormatsFromWideFormat) {
    EXPECT_EQ(VariadicToQvString(L"%s-%d-\u00e9", "a", 5), "a-5-\xC3\xA9");
    const std::string longText(2000, 'x');
    // Formatted text is cut at 1023 bytes, here from 2000.
    EXPECT_EQ(VariadicToQvString(L"%s", longText.c_str()).Size(), 1023u);
}

TEST(QvTextOutput, OutputGoesToStandardOutput) {
    testing::internal::CaptureStdout();
    const qvUtf8String formatted = OutputLog(L"n=%d", 3);
    const qvUtf8String plain = OutputLog(qvUtf8String("plain"));
    // Returns empty text and, as the captured output shows, prints nothing here.
    const qvUtf8String dev = OutputLogIfDevMode(L"dev %d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "n=3\nplain\n");
    EXPECT_EQ(formatted, "n=3");
    EXPECT_EQ(plain, "plain");
    EXPECT_EQ(dev, "");
}
