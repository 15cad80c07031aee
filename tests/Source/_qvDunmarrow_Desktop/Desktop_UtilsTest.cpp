#include "Desktop_Utils.h"

#include "Manager/Manager.h"
#include "support/DamagedModule.h"
#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/ProcessOutputCheck.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Library = dmtest::BrawStandinInstall::Library;
using testing::ElementsAre;

// Names of the folders a panel can be installed under. The plain one is the second place to look
// when the first has no usable module.
const std::string kPlainPanel = "DunmarrowPanel";
const std::string kBundlePanel = "com.tessivane.dunmarrowpanel";

// The messages of the lines the SDK start and release log, which name "Desktop_Utils".
std::vector<std::string> sdkMessages(const dmtest::LogCapture& log) {
    // The two lists are walked side by side and must match entry for entry: the full line holds
    // the source name to filter on, the message holds the bare text to compare.
    std::vector<std::string> messages;
    const std::vector<std::string> lines = log.lines();
    const std::vector<std::string> texts = log.messages();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Desktop_Utils") != std::string::npos)
            messages.push_back(texts[i]);
    }
    return messages;
}

// One SDK with a clip of its kind, run through both commands that start it.
struct SdkUnderTest {
    const char* name;
    // Path of the module file below the panel's process folder, used both to damage it and to
    // remove it.
    std::string moduleInFolder;
    // Installs the built module under a panel folder.
    void (*install)(const dmtest::BrawStandinInstall& panel, const std::string& panelFolder);
    std::string clip;
    // A sidecar beside the clip. It is part of the media folder that is compared before and after
    // the commands, so a command that touched it would be noticed.
    std::string neighbour;
    // The message both commands must give, with exit code 254, when no usable module is found.
    const char* refusal;
};

// Runs "-tessivane_trim" and "-show_metadata" on one clip in a folder of its own.
class SdkCommands {
public:
    // Each object has a home and a work folder of its own, so files from one run can't pass for
    // the result of another. The clip path goes into the JSON unescaped and must therefore hold no
    // quotes or backslashes.
    explicit SdkCommands(const std::string& clip) {
        dmtest::writeFile(dir.file("actions.json"),
                          R"([{"input_file": ")" + clip + R"(", "output_file": ")" +
                              dir.file("out/" + std::filesystem::path(clip).filename().string()) +
                              R"(", "start_time_frame": 0, "end_time_frame": 2}])");
        dmtest::writeFile(dir.file("list.txt"), clip + "\n");
        std::filesystem::create_directories(dir.file("out"));
    }

    dmtest::ProcessOutput trim() const {
        return dmtest::runProcess(DM_DESKTOP_EXE,
                                  {"-tessivane_trim", dir.file("actions.json"), dir.file("result.json")},
                                  home.path());
    }
    dmtest::ProcessOutput describe() const {
        return dmtest::runProcess(
            DM_DESKTOP_EXE, {"-show_metadata", dir.file("list.txt"), dir.file("infos.json")}, home.path());
    }

    dmtest::TempDir home;
    dmtest::TempDir dir;
};

} // namespace

TEST(Desktop_Utils, ABrokenSdkModuleStopsBothCommandsUntouchedAndTheNextFolderIsTried) {
    using Damage = dmtest::DamagedModule::Damage;
    dmtest::BrawStandinInstall panel;
    // The panel already comes with a working BRAW library, so after this line it holds both SDKs.
    dmtest::installR3DStandin(panel.processUtils());
    dmtest::TempDir media;
    const SdkUnderTest sdks[] = {
        {"BRAW", "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI",
         [](const dmtest::BrawStandinInstall& p, const std::string& folder) {
             p.installUnder(folder, Library::Honest);
         },
         dmtest::BrawClipFile().write(media.file("clip.braw")), media.file("clip.sidecar"),
         "Impossible to init BMD ! Code Err : 1"},
        {"R3D", "REDR3D.dylib",
         [](const dmtest::BrawStandinInstall& p, const std::string& folder) {
             dmtest::installR3DStandin(p.processUtils(folder));
         },
         dmtest::R3DClipFile().write(media.file("A001_C001_0101XY_001.R3D")),
         media.file("A001_C001_0101XY.RMD"), "Impossible to init R3D ! Code Err : 1"},
    };
    for (const SdkUnderTest& sdk : sdks) {
        dmtest::writeFile(sdk.neighbour, "sidecar of the clip");
        const std::string module = panel.processUtils() + sdk.moduleInFolder;
        for (const Damage damage : dmtest::DamagedModule::kEveryDamage) {
            const std::string label = std::string(sdk.name) + " " + dmtest::DamagedModule::name(damage);
            const std::map<std::string, std::string> mediaBefore = dmtest::folderTree(media.path());
            {
                dmtest::DamagedModule broken(module, damage);
                // First the damaged module is the only one there is, so both commands must refuse.
                SdkCommands alone(sdk.clip);
                dmtest::expectOutput(alone.trim(), 254, "", sdk.refusal, label + " trim");
                dmtest::expectOutput(alone.describe(), 254, "", sdk.refusal, label + " show_metadata");
                // Neither "result.json" nor "infos.json" is in this list: a refused command leaves
                // no result file, not even an empty one.
                EXPECT_EQ(dmtest::folderEntries(alone.dir.path()),
                          (std::vector<std::string>{"actions.json", "list.txt", "out"}))
                    << label;
                EXPECT_TRUE(dmtest::folderEntries(alone.dir.file("out")).empty()) << label;

                // The damaged module stays in the first folder while a working one is added in the
                // second, so success now means that the start moved on.
                sdk.install(panel, kPlainPanel);
                SdkCommands withSpare(sdk.clip);
                EXPECT_EQ(withSpare.describe().exitCode, 0) << label;
                const std::string infos = withSpare.dir.file("infos.json");
                // Exit code 0 alone would not show that the clip was described, so the infos are
                // also searched for an error entry.
                EXPECT_TRUE(dmtest::exists(infos) &&
                            dmtest::readFile(infos).find("Error") == std::string::npos)
                    << label;
                EXPECT_TRUE(broken.neverBlocked()) << label;
            }
            EXPECT_EQ(dmtest::folderTree(media.path()), mediaBefore) << label;
            // Both modules are removed before the next damage. The first folder gets a whole one
            // again, and the spare has to be gone or the next refusal check would find it and
            // succeed.
            std::filesystem::remove(module);
            std::filesystem::remove(panel.processUtils(kPlainPanel) + sdk.moduleInFolder);
            sdk.install(panel, kBundlePanel);
        }
    }
}

TEST(Desktop_Utils, R3DStartFallsBackToThePlainNameFolder) {
    dmtest::BrawStandinInstall panel(Library::Missing);
    dmtest::installR3DStandin(panel.processUtils(kPlainPanel));
    dmtest::LogCapture log(QV_LOG_INFO);
    EXPECT_EQ(Desktop_Utils::initR3D(), 0);
    Desktop_Utils::releaseR3D();
    // The first folder is logged although it holds no library, so the order of the two loading
    // lines is the search order.
    EXPECT_THAT(sdkMessages(log), ElementsAre("Loading R3D Library at : " + panel.processUtils(),
                                              "Loading R3D Library at : " + panel.processUtils(kPlainPanel),
                                              "Releasing R3D Lib", "R3D Lib Released"));
}

TEST(Desktop_Utils, R3DStartWithoutLibraryGivesTheLastStatus) {
    dmtest::BrawStandinInstall panel(Library::Missing);
    EXPECT_EQ(Desktop_Utils::initR3D(), 1);
    // Releasing after a failed start, and then once more, must not spoil anything: the start below
    // still gives 0 once a library is in place.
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
        // The manager exists even after a failed start, because the error is read from it. It
        // therefore has to be released just as after a good start.
        ASSERT_NE(Global_Manager, nullptr);
        EXPECT_TRUE(Global_Manager->m_errorInfo.isError);
        Desktop_Utils::releaseBM();
        EXPECT_EQ(Global_Manager, nullptr);
    }
    // There is no manager to release at this point, but the two release lines are logged all the
    // same. That is why the list at the end holds three pairs for two starts.
    Desktop_Utils::releaseBM();
    dmtest::BrawStandinInstall panel;
    EXPECT_EQ(Desktop_Utils::initBM(), 0);
    EXPECT_FALSE(Global_Manager->m_errorInfo.isError);
    Desktop_Utils::releaseBM();
    EXPECT_EQ(Global_Manager, nullptr);
    EXPECT_THAT(sdkMessages(log), ElementsAre("Releasing BM Lib", "BM Lib Released", "Releasing BM Lib",
                                              "BM Lib Released", "Releasing BM Lib", "BM Lib Released"));
}
