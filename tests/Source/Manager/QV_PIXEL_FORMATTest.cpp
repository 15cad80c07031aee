/*
 * Checks the name and byte size of a pixel for sample format values; 0 and 15 give "-NONE-", 200
 * gives its own number, all with 0 bytes.
 */
#include "Manager/QV_PIXEL_FORMAT.h"

#include <gtest/gtest.h>

TEST(QV_PIXEL_FORMATTest, NamesAndBytesPerPixel) {
    const struct {
        uint8_t value;
        const char* name;
        uint32_t bytes;
    } cases[] = {{0, "-NONE-", 0},     {1, "ARGB_8_LOW", 4}, {3, "ARGB_32_LOW", 16}, {5, "BGRA_16_LOW", 8},
                 {12, "RGBA_8_UP", 4}, {14, "RGB_8_UP", 3},  {15, "-NONE-", 0},      {200, "200", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(QV_PIXEL_FORMAT(c.value).toString(), c.name);
        EXPECT_EQ(QV_PIXEL_FORMAT(c.value).bytesPerPixel(), c.bytes);
    }
}
