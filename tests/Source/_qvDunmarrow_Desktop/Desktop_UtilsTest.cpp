#include "Desktop_Utils.h"

#include "Manager/Manager.h"
#include "support/LogCapture.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Library = dmtest::BrawStandinInstall::Library;
using testing::ElementsAre;

const std::string kPlainPanel = "DunmarrowPanel";

// The messages of the lines the SDK start and release log, which name "Desktop_Utils".
std::vector<std::string> sdkMessages(const dmtest::LogCapture& log) {
    std::vector<std::string> messages;
    const std::vector<std::string> lines = log.lines();
    const std::vector<std::string> texts = log.messages();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Desktop_Utils") != std::string::npos)
            messages.push_back(texts[i]);
    }
    return messages;
}

} // namespace

TEST(Desktop_Utils, R3DStartFallsBackToThePlainNameFolder) {
    dmtest::BrawStandinInstall panel(Library::Missing);
    dmtest::installR3DStandin(panel.processUtils(kPlainPanel));
    dmtest::LogCapture log(QV_LOG_INFO);
    EXPECT_EQ(Desktop_Utils::initR3D(), 0);
    Desktop_Utils::releaseR3D();
    EXPECT_THAT(sdkMessages(log), ElementsAre("Loading R3D Library at : " + panel.processUtils(),
                                              "Loading R3D Library at : " + panel.processUtils(kPlainPanel),
                                              "Releasing R3D Lib", "R3D Lib Released"));
}

TEST(Desktop_Utils, R3DStartWithoutLibraryGivesTheLastStatus) {
    dmtest::BrawStandinInstall panel(Library::Missing);
    EXPECT_EQ(Desktop_Utils::initR3D(), 1);
    Desktop_Utils::releaseR3D();
    Desktop_Utils::releaseR3D();
    dmtest::installR3DStandin(panel.processUtils());
    EXPECT_EQ(Desktop_Utils::initR3D(), 0);
    Desktop_Utils::releaseR3D();
}

TEST(Desktop_Utils, BrawStartMakesTheManagerEvenWhenItFails) {
    dmtest::LogCapture log(QV_LOG_INFO);
    {
        dmtest::BrawStandinInstall panel(Library::Missing);
        EXPECT_EQ(Desktop_Utils::initBM(), 1);
        ASSERT_NE(Global_Manager, nullptr);
        EXPECT_TRUE(Global_Manager->m_errorInfo.isError);
        Desktop_Utils::releaseBM();
        EXPECT_EQ(Global_Manager, nullptr);
    }
    Desktop_Utils::releaseBM();
    dmtest::BrawStandinInstall panel;
    EXPECT_EQ(Desktop_Utils::initBM(), 0);
    EXPECT_FALSE(Global_Manager->m_errorInfo.isError);
    Desktop_Utils::releaseBM();
    EXPECT_EQ(Global_Manager, nullptr);
    EXPECT_THAT(sdkMessages(log), ElementsAre("Releasing BM Lib", "BM Lib Released", "Releasing BM Lib",
                                              "BM Lib Released", "Releasing BM Lib", "BM Lib Released"));
}
