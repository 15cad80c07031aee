#include "Utils/QvResult.h"

#include <gtest/gtest.h>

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
