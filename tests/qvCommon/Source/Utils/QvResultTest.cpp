#include "Utils/QvResult.h"

#include <gtest/gtest.h>

#include <string>

TEST(QvResult, DefaultIsAllZeroSuccess) {
    QvResult r;
    EXPECT_FALSE(r.isError);
    EXPECT_FALSE(r.isWarning);
    EXPECT_TRUE(r.isSuccess());
    EXPECT_EQ(r.messageText(), "");
}

TEST(QvResult, ErrorCutsAt256BytesAndLaterFailureOverwrites) {
    QvResult r = QvResult::error(std::string(300, 'x'));
    EXPECT_TRUE(r.isError);
    EXPECT_FALSE(r.isWarning);
    EXPECT_EQ(r.messageText(), std::string(256, 'x'));
    r.setError("short");
    EXPECT_EQ(r.messageText(), "short");
    r.setWarning("warn");
    EXPECT_FALSE(r.isError);
    EXPECT_TRUE(r.isWarning);
}

TEST(QvResult, LongMessageIsCutAtACharacterBoundary) {
    const std::string e = "\xC3\xA9";            // é, 2 bytes
    const std::string euro = "\xE2\x82\xAC";     // €, 3 bytes
    const std::string face = "\xF0\x9F\x98\x80"; // U+1F600, 4 bytes
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        // A character that ends exactly at the limit stays whole.
        {std::string(254, 'x') + e + "tail", std::string(254, 'x') + e},
        {std::string(253, 'x') + euro + "tail", std::string(253, 'x') + euro},
        {std::string(252, 'x') + face + "tail", std::string(252, 'x') + face},
        // A character that crosses the limit is left out entirely, wherever the limit falls in it.
        {std::string(255, 'x') + e, std::string(255, 'x')},
        {std::string(255, 'x') + euro, std::string(255, 'x')},
        {std::string(254, 'x') + euro, std::string(254, 'x')},
        {std::string(255, 'x') + face, std::string(255, 'x')},
        {std::string(254, 'x') + face, std::string(254, 'x')},
        {std::string(253, 'x') + face, std::string(253, 'x')},
        // Bytes that are not UTF-8 are cut as bytes.
        {std::string(255, 'x') + "\x80\x80\x80", std::string(255, 'x') + "\x80"},
        {std::string(250, 'x') + e + std::string(10, '\x80'),
         std::string(250, 'x') + e + std::string(4, '\x80')},
        {std::string(255, 'x') + "\xFF\x80", std::string(255, 'x') + "\xFF"},
        // Shorter texts are kept as they are, even when they end inside a character.
        {std::string(100, 'x') + "\xE2\x82", std::string(100, 'x') + "\xE2\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.text.size() << ", kept " << c.kept.size());
        EXPECT_EQ(QvResult::error(c.text).messageText(), c.kept);
        EXPECT_EQ(QvResult::warning(c.text).messageText(), c.kept);
    }
}
