/*
 * Checks the greys QvUIColorManager::GetColor returns and how the level given to
 * SetGlobalLuminosityLevel shifts them. That level is shared by all calls: the table test relies
 * on it being 20, so the test that changes it sets 20 again at its end.
 */
#include "Utils/QvUIColorManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ColorCase {
    QV_UI_COMPONENT_TYPE type;
    QV_UI_COMPONENT_STATE state;
    int grey;
};

TEST(QvUIColorManager, TableColorsCarryTheStartOffsetOfTwenty) {
    // The expected greys already include the offset: the normal background is 20 in the table and
    // comes out as 40.
    const ColorCase cases[] = {
        {QV_UI_BACKGROUND, QV_UI_NORMAL, 40},  {QV_UI_TEXT, QV_UI_NORMAL, 203},
        {QV_UI_TEXT, QV_UI_HOVER, 250},        {QV_UI_TEXT, QV_UI_PRESSED, 250},
        {QV_UI_TEXT, QV_UI_DISABLED, 74},      {QV_UI_FILL, QV_UI_HOVER, 28},
        {QV_UI_FILL, QV_UI_NORMAL, 34},        {QV_UI_OUTLINE, QV_UI_NORMAL, 136},
        {QV_UI_CAPTION, QV_UI_PRESSED, 28},    {QV_UI_SEPARATOR, QV_UI_NORMAL, 74},
        {QV_UI_ACCENT, QV_UI_PRESSED, 250},    {QV_UI_TABLE, QV_UI_PRESSED, 220},
        {QV_UI_SPARE_11, QV_UI_DISABLED, 110},
    };
    for (const ColorCase& c : cases) {
        const QvColor color = QvUIColorManager::GetColor(c.type, c.state);
        EXPECT_EQ(color.r, c.grey) << c.type << "/" << c.state;
        EXPECT_EQ(color.g, c.grey);
        EXPECT_EQ(color.b, c.grey);
        EXPECT_EQ(color.a, 255);
    }
}

TEST(QvUIColorManager, OffsetCapsAtWhiteAndTakesTheLowByte) {
    // Hovered text has a base of 230, so 230 + 30 = 260 is capped at 255, while the background
    // gives 20 + 30 = 50.
    QvUIColorManager::SetGlobalLuminosityLevel(30);
    EXPECT_EQ(QvUIColorManager::GetColor(QV_UI_TEXT, QV_UI_HOVER).r, 255);
    EXPECT_EQ(QvUIColorManager::GetColor(QV_UI_BACKGROUND, QV_UI_NORMAL).r, 50);
    // 257 is 0x101, whose low byte is 1, so the background becomes 20 + 1 = 21.
    QvUIColorManager::SetGlobalLuminosityLevel(256 + 1);
    EXPECT_EQ(QvUIColorManager::GetColor(QV_UI_BACKGROUND, QV_UI_NORMAL).r, 21);
    QvUIColorManager::SetGlobalLuminosityLevel(20);
}

TEST(QvUIColorManager, PairsOutsideTheTableThrow) {
    // Both enumerators are valid by themselves; it is the pair that has no colour.
    EXPECT_THROW(QvUIColorManager::GetColor(QV_UI_BACKGROUND, QV_UI_HOVER), std::out_of_range);
    EXPECT_THROW(QvUIColorManager::GetColor(QV_UI_TEXT, QV_UI_UNUSED_STATE), std::out_of_range);
    EXPECT_THROW(QvUIColorManager::GetColor(static_cast<QV_UI_COMPONENT_TYPE>(12), QV_UI_NORMAL),
                 std::out_of_range);
}

} // namespace
