/*
 * Checks the fixed-size buffer helpers for cutting, zero filling and termination, and the
 * conversion of UTF-16 units to UTF-8. Buffers are filled with '#' beforehand, so a byte that was
 * never written differs from a written zero.
 */
#include "Utils/qvCharBuffers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

TEST(QvCharBuffers, CopiesAreCutAndZeroFilled) {
    std::array<char, 6> dst;
    dst.fill('#');
    CharCopyChar("abcdefgh", 8, dst.data(), dst.size());
    EXPECT_EQ(std::string(dst.data(), dst.size()), std::string("abcde\0", 6));

    dst.fill('#');
    qvStringCopyChar("ab", dst.data(), dst.size());
    EXPECT_EQ(std::string(dst.data(), dst.size()), std::string("ab\0\0\0\0", 6));

    dst.fill('#');
    CharNull(dst.data(), 3);
    EXPECT_EQ(std::string(dst.data(), dst.size()), std::string("\0\0\0###", 6));
}

TEST(QvCharBuffers, TextCopyAlwaysTerminates) {
    const struct {
        const char* src;
        size_t dstLen;
        const char* expected;
    } cases[] = {{"", 4, ""}, {"a", 4, "a"}, {"abcdef", 4, "abc"}, {"abc", 1, ""}};
    for (const auto& c : cases) {
        std::array<char, 8> dst;
        dst.fill('#');
        // The result is the full source length, not the copied count: "abcdef" into 4 bytes stores
        // "abc" and returns 6.
        EXPECT_EQ(CopyStrCharToCharArray(c.src, dst.data(), c.dstLen), std::string(c.src).size());
        EXPECT_STREQ(dst.data(), c.expected) << c.src;
        // The byte just past the stated length must stay untouched.
        EXPECT_EQ(dst[c.dstLen], '#') << c.src;
    }
}

TEST(QvCharBuffers, Utf16UnitsToUtf8) {
    // D83D DE00 is a surrogate pair for U+1F600, which takes four bytes in UTF-8.
    const uint16_t text[] = {0x0041, 0x00E9, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(UTF16UShorttoQvString(text), "A\xC3\xA9\xF0\x9F\x98\x80");
    const uint16_t empty[] = {0};
    EXPECT_EQ(UTF16UShorttoQvString(empty), "");
}
