/*
 * Checks that a difference of one in either dimension makes two QvResolution values unequal, and
 * that the text form puts width first, zeros included.
 */
#include "Utils/QvResolution.h"

#include <gtest/gtest.h>

TEST(QvResolution, EqualOnlyWhenWidthAndHeightAre) {
    EXPECT_TRUE((QvResolution{1920, 1080} == QvResolution{1920, 1080}));
    EXPECT_FALSE((QvResolution{1920, 1080} == QvResolution{1920, 1081}));
    EXPECT_FALSE((QvResolution{1921, 1080} == QvResolution{1920, 1080}));
}

TEST(QvResolution, TextIsWidthTimesHeight) {
    EXPECT_EQ((QvResolution{1920, 1080}.toString()), "1920x1080");
    EXPECT_EQ((QvResolution{0, 0}.toString()), "0x0");
}
