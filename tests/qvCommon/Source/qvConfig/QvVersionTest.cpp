/*
 * Checks the narrow and wide text of a version: a fourth number of 0 leaves out the beta suffix,
 * and a first number of 255 marks the version as unknown, with the next two given as information.
 */
#include "qvConfig/QvVersion.h"

#include <gtest/gtest.h>

TEST(QvVersion, Texts) {
    const struct {
        QvVersion version;
        const char* expected;
    } cases[] = {
        {{2, 3, 3, 0}, "2.3.3"},
        {{2, 3, 3, 2}, "2.3.3.beta2"},
        {{1, 0, 10, 12}, "1.0.10.beta12"},
        {{255, 1, 4, 0}, "Unknown Version. Infos : 1.4"},
        {{255, 1, 4, 1}, "Unknown Version. Infos : 1.4.beta1"},
        {{254, 255, 0, 255}, "254.255.0.beta255"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.version.toString(), c.expected);
        EXPECT_EQ(c.version.toWstring(),
                  std::wstring(c.expected, c.expected + std::char_traits<char>::length(c.expected)));
    }
}
