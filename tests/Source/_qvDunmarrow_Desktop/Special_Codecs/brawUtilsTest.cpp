/*
 * Runs trimBRAW on clips written for the test and checks the trimmed file, both sidecars, the
 * progress lines and the messages. A test calls startRun before trimming, because progress goes
 * through the global g_trimProgress, which writes to the fixture's stream. Inputs and outputs have
 * separate folders, so a sidecar still parked in one or a temporary file left in the other shows
 * in a plain folder listing. Failures are injected through the clip file, which names the SDK call
 * that has to fail and the code it returns.
 */
#include "Special_Codecs/brawUtils.h"

#include "Desktop_Utils.h"
#include "Manager/BlackmagicRawAPI.h"
#include "Trim/TrimProgress.h"
#include "Utils/QV_JSON.h"
#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/braw_standin/StandinSdkValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Holds the first timecode three times, twice on one line, and has no final line feed. A rewritten
// sidecar gains that line feed, so an exact comparison tells a rewrite from a plain copy.
const std::string kSidecar =
    "{\n  \"timecode\": \"01:00:00:00\",\n  \"note\": \"01:00:00:00 and 01:00:00:00\"\n}";

std::string line(uint64_t index, const std::string& progress) {
    return "<<{\"currentFileIndex\": " + std::to_string(index) + ",\"progress\": " + progress + "}>>\n";
}

class TrimBRAW : public testing::Test {
protected:
    dmtest::BrawStandinInstall panel;
    dmtest::TempDir dir;
    std::ostringstream progressLines;

    TrimBRAW() {
        fs::create_directories(dir.file("in"));
        fs::create_directories(dir.file("out"));
        EXPECT_EQ(Desktop_Utils::initBM(), 0);
    }
    ~TrimBRAW() override {
        // Comes before the reset because releasing the codec can complete a late job, whose
        // callback may still use the progress object. The reset then has to happen before
        // progressLines is destroyed.
        Desktop_Utils::releaseBM();
        g_trimProgress.reset();
    }

    std::string in(const std::string& name) const { return dir.file("in/" + name); }
    std::string out(const std::string& name) const { return dir.file("out/" + name); }

    // Writes the sidecar as well, and always to the same two paths, so a second call replaces the
    // clip that an earlier trim has read.
    std::string writeClip(const dmtest::BrawClipFile& clip = dmtest::BrawClipFile()) const {
        dmtest::writeFile(in("clip.sidecar"), kSidecar);
        return clip.write(in("clip.braw"));
    }

    // A run of `count` actions of 10 frames, so every action's progress shows in the lines.
    void startRun(size_t count) {
        auto actions = std::make_shared<std::vector<std::shared_ptr<TrimAction>>>();
        for (size_t i = 0; i < count; ++i) {
            auto action = std::make_shared<TrimAction>();
            action->endFrame = 10;
            actions->push_back(action);
        }
        g_trimProgress = std::make_unique<TrimProgress>(actions, progressLines);
    }

    void expectSidecarBack(const std::string& label) const {
        EXPECT_EQ(dmtest::readFile(in("clip.sidecar")), kSidecar) << label;
        // Parked names begin with a dot, so an entry that does would be a sidecar not put back.
        EXPECT_THAT(dmtest::folderEntries(dir.file("in")),
                    testing::Each(testing::Not(testing::StartsWith("."))))
            << label;
    }

    // The output folder holds these files and nothing under a temporary name.
    void expectOutputs(const std::vector<std::string>& names, const std::string& label) const {
        EXPECT_EQ(dmtest::folderEntries(dir.file("out")), names) << label;
    }
};

} // namespace

TEST_F(TrimBRAW, TrimsAndMovesTheSidecarTimecodeToTheNewFirstFrame) {
    const std::string input = writeClip();
    // Ten frames allow steps of 10 %, so the job's 25 % counts as 2 frames and shows as 20, and
    // its 75 % as 7 frames and shows as 70.
    startRun(1);
    // The end frame is excluded: 10 to 20 gives 10 frames, and the first one has timecode
    // 01:00:00:10.
    const QvResult result = trimBRAW(0, input, out("trimmed.braw"), 10, 20);
    ASSERT_FALSE(result.isError) << result.messageText();
    expectSidecarBack("trim");
    expectOutputs({"trimmed.braw", "trimmed.sidecar"}, "trim");
    // Every line rewritten and ended with a line feed, every occurrence replaced.
    EXPECT_EQ(dmtest::readFile(out("trimmed.sidecar")),
              "{\n  \"timecode\": \"01:00:00:10\",\n  \"note\": \"01:00:00:10 and 01:00:00:10\"\n}\n");
    QV_JSON trimmed;
    ASSERT_EQ(trimmed.readJSONFile(out("trimmed.braw")), QV_JSON_NO_ERROR);
    uint64_t frames = 0;
    trimmed.getUint64(trimmed.document, "frameCount", frames);
    EXPECT_EQ(frames, 10u);
    // The SDK reports 25, 50, 75 and 100 %; the trim adds its own 100 at the end.
    EXPECT_EQ(progressLines.str(),
              line(0, "20") + line(0, "50") + line(0, "70") + line(0, "100") + line(0, "100"));
}

TEST_F(TrimBRAW, SidecarsAreCopiedWhenTheTimecodeStaysOrIsUnknown) {
    dmtest::LogCapture log(QV_LOG_WARN);
    startRun(2);
    const std::string input = writeClip();
    // Starting at frame 0 keeps the first timecode, so the sidecar is copied byte for byte,
    // without an added line feed.
    ASSERT_FALSE(trimBRAW(0, input, out("first.braw"), 0, 5).isError);
    EXPECT_EQ(dmtest::readFile(out("first.sidecar")), kSidecar);

    // Replaces the clip at the same path with one that cannot give timecodes. The trim itself
    // still succeeds; only the rewriting of the sidecar is given up.
    writeClip(dmtest::BrawClipFile().fail("GetTimecodeForFrame", E_FAIL));
    ASSERT_FALSE(trimBRAW(1, input, out("second.braw"), 10, 20).isError);
    EXPECT_EQ(dmtest::readFile(out("second.sidecar")), kSidecar);
    EXPECT_THAT(log.messages(),
                testing::Contains("    - A first Timecode is unknown : Sidecar copied unchanged"));
    expectSidecarBack("copies");
}

TEST_F(TrimBRAW, FailuresAfterOpeningKeepTheSidecarAndCompleteTheAction) {
    struct Case {
        dmtest::BrawClipFile clip;
        uint64_t start;
        uint64_t end;
        bool outputExists;
        std::string message;
    };
    // Taken from the constant because the expected text holds its decimal value.
    const std::string e = std::to_string(E_INVALIDARG);
    // The clip has 100 frames, so 101 is out of range as an end or as a start. 10 to 10 passes
    // that check and is refused later by CreateJobTrim, which is why its message has the code of
    // an invalid argument. When Submit fails, the message shows 1 and not the -9 of the call, as
    // no completed job has supplied a result.
    const Case cases[] = {
        {{},
         10,
         101,
         false,
         "Input frame numbers are not good !  - Total frames : 100 - InFrame : 10 - outFrame : 101"},
        {{},
         101,
         101,
         false,
         "Input frame numbers are not good !  - Total frames : 100 - InFrame : 101 - outFrame : 101"},
        {{}, 0, 10, true, "Output Filepath already exists"},
        {{}, 10, 10, false, "CreateJobTrim returned result not Ok : " + e + " - " + e},
        {dmtest::BrawClipFile().fail("CreateJobTrim", 7), 0, 10, false,
         "CreateJobTrim returned result not Ok : 7 - 7"},
        {dmtest::BrawClipFile().set("/trimResult", "-5"), 0, 10, false,
         "Error - Final Result Code is : -5 - -5"},
        {dmtest::BrawClipFile().fail("TrimJob.Submit", -9), 0, 10, false,
         "Error - Final Result Code is : 1 - 1"},
    };
    for (const Case& c : cases) {
        // An output left by the previous case would make this one fail with "already exists"
        // instead of its own message.
        fs::remove(out("trimmed.braw"));
        if (c.outputExists)
            dmtest::writeFile(out("trimmed.braw"), "");
        // Empties the stream so that the check for a final 100 sees this case's lines alone.
        progressLines.str("");
        startRun(1);
        const std::string input = writeClip(c.clip);
        EXPECT_EQ(trimBRAW(0, input, out("trimmed.braw"), c.start, c.end).messageText(), c.message);
        expectSidecarBack(c.message);
        // A file that was there before the trim stays, while anything the failed job wrote must be
        // gone.
        expectOutputs(c.outputExists ? std::vector<std::string>{"trimmed.braw"} : std::vector<std::string>{},
                      c.message);
        // A failed action still has to report 100, or the progress of the whole run would stop
        // short of its end.
        EXPECT_TRUE(progressLines.str().ends_with(line(0, "100"))) << c.message;
    }
}

TEST_F(TrimBRAW, AnEndBeforeTheStartIsRefusedAtOnce) {
    startRun(1);
    const std::string input = writeClip();
    EXPECT_EQ(trimBRAW(0, input, out("trimmed.braw"), 20, 10).messageText(),
              "FrameOut is superior to FrameIn for filepath : " + input);
    // Unlike the failures after opening, this one returns without reporting the action as
    // complete.
    EXPECT_EQ(progressLines.str(), "");
    expectSidecarBack("refused");
}

TEST_F(TrimBRAW, ASidecarThatCannotBeMovedStopsTheTrim) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    startRun(1);
    const std::string input = writeClip();
    // Without write permission on the folder its files can still be read, but none can be renamed,
    // so parking is the step that fails.
    fs::permissions(dir.file("in"), fs::perms::owner_read | fs::perms::owner_exec);
    const QvResult result = trimBRAW(0, input, out("trimmed.braw"), 0, 10);
    // Given back before the checks, so that the temporary folder can be removed whatever they
    // find.
    fs::permissions(dir.file("in"), fs::perms::owner_all);
    EXPECT_EQ(result.messageText(),
              "Impossible to move Sidecar File before Trimming BRAW file - Parent folder is not writable : " +
                  dir.file("in"));
    EXPECT_EQ(progressLines.str(), "");
    expectSidecarBack("not writable");
}

TEST_F(TrimBRAW, TheSameInputTwiceIsOpenedAgain) {
    startRun(3);
    const std::string input = writeClip();
    EXPECT_FALSE(trimBRAW(0, input, out("a.braw"), 0, 10).isError);
    EXPECT_FALSE(trimBRAW(1, input, out("b.braw"), 10, 20).isError);
    expectSidecarBack("twice");
    // The first 30 characters end just after the comma of the timecode line.
    EXPECT_EQ(dmtest::readFile(out("b.sidecar")).substr(0, 30), "{\n  \"timecode\": \"01:00:00:10\",");
    // Registered but gone: the manager cannot open it again.
    fs::remove(input);
    EXPECT_EQ(trimBRAW(2, input, out("c.braw"), 0, 10).messageText(), "Clip is nullptr");
    // The sidecar goes back even though its clip no longer exists.
    expectSidecarBack("gone");
}

// A flush that fails returns before the job has run; the SDK then completes the job late, when the codec
// is released. The record must still be there, and the action, already reported, shows no more progress.
TEST_F(TrimBRAW, AJobThatCompletesAfterAFailedFlushFindsItsRecord) {
    dmtest::LogCapture log(QV_LOG_INFO);
    startRun(1);
    const std::string input = writeClip(dmtest::BrawClipFile().fail("TrimJob.FlushJobs", E_FAIL));
    EXPECT_EQ(trimBRAW(0, input, out("trimmed.braw"), 0, 10).messageText(),
              "Error - Final Result Code is : 1 - 1");
    // The failed flush has reported the action as complete, so 100 is the only line.
    EXPECT_EQ(progressLines.str(), line(0, "100"));
    // Makes the late completion happen inside the test, where it can be checked. The destructor
    // calls it again, so a second release has to be harmless.
    Desktop_Utils::releaseBM();
    EXPECT_EQ(progressLines.str(), line(0, "100"));
    // Proves that the callback did run; without this, the unchanged progress above would show
    // nothing.
    EXPECT_THAT(log.messages(), testing::Contains("Callback TrimComplete called"));
    expectSidecarBack("late");
    // What the late job wrote went with its record.
    expectOutputs({}, "late");
}
