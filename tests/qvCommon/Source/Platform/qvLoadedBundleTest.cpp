/*
 * A bundle lookup must return an empty path, even for an empty identifier.
 */
#include "Platform/qvLoadedBundle.h"

#include <gtest/gtest.h>

TEST(QvLoadedBundle, AnswersNotLoaded) {
    EXPECT_EQ(qvLoadedBundle::executablePath("com.tessivane.halvane.desktop"), "");
    EXPECT_EQ(qvLoadedBundle::executablePath(""), "");
}
