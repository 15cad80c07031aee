/*
 * Runs the Base64 functions the way a caller must: ask for the length, allocate that much, then
 * convert. Known vectors are checked in both directions, followed by binary data and a text with a
 * foreign byte in it.
 */
#include "Utils/qvBase64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(QvBase64, Rfc4648Vectors) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        const std::string plain = c.plain;
        std::vector<char> encoded(Base64encode_len(plain.size()));
        EXPECT_EQ(Base64encode(encoded.data(), plain.data(), plain.size()), encoded.size());
        EXPECT_STREQ(encoded.data(), c.encoded);

        std::vector<char> decoded(Base64decode_len(c.encoded));
        const size_t n = Base64decode(decoded.data(), c.encoded);
        // The decode length must leave room for one byte beyond the decoded data.
        EXPECT_LE(n + 1, decoded.size());
        EXPECT_EQ(std::string(decoded.data(), n), plain);
    }
}

TEST(QvBase64, BinaryRoundTripAndStopAtForeignByte) {
    // The explicit length is needed because the first byte is NUL.
    const std::string bytes("\x00\xFF\x10\x80\x7F", 5);
    std::vector<char> encoded(Base64encode_len(bytes.size()));
    Base64encode(encoded.data(), bytes.data(), bytes.size());
    std::vector<char> decoded(Base64decode_len(encoded.data()));
    EXPECT_EQ(std::string(decoded.data(), Base64decode(decoded.data(), encoded.data())), bytes);

    // "!" is outside the alphabet, so only the four characters before it count: three decoded
    // bytes plus one spare make 4, and the second group is ignored.
    std::vector<char> cut(Base64decode_len("Zm9v!Zm9v"));
    EXPECT_EQ(cut.size(), 4u);
    EXPECT_EQ(Base64decode(cut.data(), "Zm9v!Zm9v"), 3u);
    EXPECT_EQ(std::string(cut.data(), 3), "foo");
}
