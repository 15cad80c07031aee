/*
 * Checks the text form of an application kind: the position in the table is the numeric value, and
 * a default-constructed kind reads as value 0.
 */
#include "Adobe/QV_APP_ENUM.h"

#include <gtest/gtest.h>

TEST(QvAppEnum, DisplayNames) {
    const char* const names[] = {
        "Unknown",     "Premiere Pro", "Premiere Elements", "After Effects", "Adobe Media Encoder",
        "Cotton Wood", "Prelude",      "Speed Grade",       "Audition",      "Character Animator",
        "Desktop"};
    for (uint8_t kind = 0; kind <= 10; ++kind) {
        EXPECT_EQ(QV_APP_ENUM(kind).toString(), names[kind]);
    }
    // Above 10, the last named value, the text is the decimal number itself.
    EXPECT_EQ(QV_APP_ENUM(11).toString(), "11");
    EXPECT_EQ(QV_APP_ENUM(255).toString(), "255");
    EXPECT_EQ(QV_APP_ENUM().toString(), "Unknown");
    EXPECT_TRUE(QV_APP_ENUM(10) == QV_APP_DESKTOP);
}
