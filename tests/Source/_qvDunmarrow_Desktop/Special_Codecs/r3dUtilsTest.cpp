/*
 * Runs trimR3D on clips written for the test and checks the trimmed clip, the RMD files, the
 * returned path and the progress lines. The trim helper prepares the global progress object and
 * clears finalPath before it calls trimR3D, so a test may trim several times. The RMD has to be
 * back beside the input after a success, a refusal or a failed job. The last test drives
 * TrimCallback directly through the globals g_trimErr and g_trimDone, which hold how a job ended.
 */
#include "Special_Codecs/r3dUtils.h"

#include "Desktop_Utils.h"
#include "Trim/TrimProgress.h"
#include "Utils/QV_JSON.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kClip = "A001_C001_0101XY_001.R3D";
// The RMD has the clip's name without the _001 part.
const std::string kRmd = "A001_C001_0101XY.RMD";

std::string line(const std::string& progress) {
    return "<<{\"currentFileIndex\": 0,\"progress\": " + progress + "}>>\n";
}

class TrimR3D : public testing::Test {
protected:
    dmtest::BrawStandinInstall panel{dmtest::BrawStandinInstall::Library::Missing};
    dmtest::TempDir dir;
    std::ostringstream progressLines;
    qvUtf8String finalPath;

    TrimR3D() {
        dmtest::installR3DStandin(panel.processUtils());
        // Only the input folder is made; the output folder is left for the trim to create.
        fs::create_directories(dir.file("in"));
        Desktop_Utils::initR3D();
    }
    ~TrimR3D() override {
        // The SDK is released first, then the progress object goes while the stream it writes to
        // still exists.
        Desktop_Utils::releaseR3D();
        g_trimProgress.reset();
    }

    std::string in(const std::string& name) const { return dir.file("in/" + name); }
    std::string out(const std::string& name) const { return dir.file("out/" + name); }

    std::string writeClip(const dmtest::R3DClipFile& clip = dmtest::R3DClipFile()) const {
        return clip.write(in(kClip));
    }

    // The range goes both into the action, from which progress is counted, and to trimR3D itself.
    // Clearing finalPath keeps a path from an earlier call from passing as this call's result.
    QvResult trim(const std::string& input, uint64_t start, uint64_t end) {
        auto actions = std::make_shared<std::vector<std::shared_ptr<TrimAction>>>();
        auto action = std::make_shared<TrimAction>();
        action->startFrame = start;
        action->endFrame = end;
        actions->push_back(action);
        g_trimProgress = std::make_unique<TrimProgress>(actions, progressLines);
        finalPath.Clear();
        return trimR3D(0, input, out(kClip), finalPath, start, end);
    }

    void expectRmdBack(const std::string& label) const {
        EXPECT_EQ(dmtest::readFile(in(kRmd)), "rmd of the clip") << label;
        // The exact list also rules out a parked RMD left under another name. The RMD comes first
        // because a dot sorts before an underscore.
        EXPECT_EQ(dmtest::folderEntries(dir.file("in")), (std::vector<std::string>{kRmd, kClip})) << label;
    }
};

} // namespace

TEST_F(TrimR3D, TrimsFramesAndCopiesTheRmdBesideTheTrimmedClip) {
    const std::string input = writeClip();
    dmtest::writeFile(in(kRmd), "rmd of the clip");
    // Frames 10 to 19 are kept, as the end frame is excluded, so the new clip starts at
    // 01:00:00:10.
    const QvResult result = trim(input, 10, 20);
    ASSERT_FALSE(result.isError) << result.messageText();
    EXPECT_EQ(finalPath, out(kClip));
    QV_JSON trimmed;
    ASSERT_EQ(trimmed.readJSONFile(out(kClip)), QV_JSON_NO_ERROR);
    uint64_t frames = 0;
    qvUtf8String timecode;
    trimmed.getUint64(trimmed.document, "frameCount", frames);
    trimmed.getString(trimmed.document, "timecode", timecode);
    EXPECT_EQ(frames, 10u);
    EXPECT_EQ(timecode, "01:00:00:10");
    // Unlike a BRAW sidecar, the RMD is copied unchanged although the first timecode has moved.
    EXPECT_EQ(dmtest::readFile(out(kRmd)), "rmd of the clip");
    expectRmdBack("trim");
    std::string expected;
    // Progress moves in whole frames out of ten, so a step that falls just short of 7 or 9 frames
    // repeats 60 or 80. The job's own 100 is followed by one more.
    for (const char* percent : {"10", "20", "30", "40", "50", "60", "60", "80", "80", "100", "100"})
        expected += line(percent);
    EXPECT_EQ(progressLines.str(), expected);
}

TEST_F(TrimR3D, RangesOutsideTheClipAreRefusedBeforeAnyJob) {
    const std::string input = writeClip();
    dmtest::writeFile(in(kRmd), "rmd of the clip");
    struct Case {
        uint64_t start;
        uint64_t end;
        std::string message;
    };
    // The last frame is the end minus one. For 0 to 49 that is 48, while the last index of 48
    // frames is 47; for 5 to 5 it is 4, which lies before the start. An end of 0 has its own
    // check, because subtracting one from an unsigned 0 would wrap to a huge number.
    const Case cases[] = {
        {0, 49, "Error Trim : outFrame asked is 48 and frameCount is 48"},
        {5, 5, "Error Trim : inFrame asked is 5 and outFrame is 4"},
        {0, 0, "Error Trim : invalid end frame : end_time_frame is 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(input, c.start, c.end).messageText(), c.message) << c.message;
        expectRmdBack(c.message);
    }
    // The stream is not emptied between the cases, so this covers all three refusals.
    EXPECT_EQ(progressLines.str(), "");
    EXPECT_FALSE(fs::exists(out(kClip)));
    // The clip's last frame is the end frame minus one.
    EXPECT_FALSE(trim(input, 40, 48).isError);
}

TEST_F(TrimR3D, RefusedAndFailedJobsGiveTheirWordsAndStillComplete) {
    dmtest::writeFile(in(kRmd), "rmd of the clip");
    struct Case {
        const char* member;
        int status;
        bool outputExists;
        std::string message;
    };
    // With createStatus the job is refused before it starts; with finalStatus it starts and ends
    // in an error. Status 11 gives one of two messages, depending on whether the output file
    // already exists. 12 and 13 check numbers without a message of their own.
    const Case cases[] = {
        {"/createStatus", 4, false, "Error Starting Trim : Request Out of Range"},
        {"/createStatus", 5, false, "Error Starting Trim : Invalid Parameter"},
        {"/createStatus", 10, false,
         "Error Starting Trim : trim does not support RED ONE clips shot on firmware build 15 or below"},
        {"/createStatus", 11, false, "Error Starting Trim : output path is invalid"},
        {"/createStatus", 11, true, "Error Starting Trim : Trimmed File already exists"},
        {"/createStatus", 12, false, "Error Starting Trim : Unexpected Status : 12"},
        {"/finalStatus", 3, false, "Error Out of Memory"},
        {"/finalStatus", 6, false, "Error Reading From Source"},
        {"/finalStatus", 7, false, "Error Creating Output"},
        {"/finalStatus", 8, false, "Error Writing to Output"},
        {"/finalStatus", 9, false, "Unknown Error - should not happen"},
        {"/finalStatus", 13, false, "Unexpected Status"},
    };
    for (const Case& c : cases) {
        // Clears what an earlier case put there, since an existing output changes the message for
        // status 11.
        fs::remove_all(dir.file("out"));
        if (c.outputExists) {
            fs::create_directories(dir.file("out"));
            dmtest::writeFile(out(kClip), "");
        }
        progressLines.str("");
        const std::string input = writeClip(dmtest::R3DClipFile().set(c.member, std::to_string(c.status)));
        const QvResult result = trim(input, 0, 4);
        EXPECT_EQ(result.messageText(), c.message);
        // The caller gets no path to a clip that was not made.
        EXPECT_EQ(finalPath, "") << c.message;
        expectRmdBack(c.message);
        // Nothing of the job is left in the output folder.
        EXPECT_EQ(dmtest::folderEntries(dir.file("out")),
                  c.outputExists ? std::vector<std::string>{kClip} : std::vector<std::string>{})
            << c.message;
        const std::string lines = progressLines.str();
        // The action is reported as complete even when its job was refused or failed.
        EXPECT_TRUE(lines.ends_with(line("100"))) << c.message << "\n" << lines;
    }
}

TEST_F(TrimR3D, AFolderWithAnotherTrimmedClipIsAmbiguous) {
    const std::string input = writeClip();
    fs::create_directories(dir.file("out"));
    // The trimmed clip is looked up by its ending, _001.R3D, so a second file with that ending
    // makes the result uncertain.
    dmtest::writeFile(out("B002_C003_0101ZZ_001.R3D"), "earlier trim");
    EXPECT_EQ(trim(input, 0, 2).messageText(), "Many filepaths found finishing by _001.R3D !");
    // Folders are listed in no fixed order, so either of the two files may be the one found.
    EXPECT_TRUE(finalPath == out(kClip) || finalPath == out("B002_C003_0101ZZ_001.R3D")) << finalPath;
    EXPECT_FALSE(fs::exists(out(kRmd)));
}

TEST_F(TrimR3D, ClipsThatCannotBeTrimmedKeepTheirRmd) {
    dmtest::writeFile(in(kRmd), "rmd of the clip");
    dmtest::writeFile(in(kClip), "not a clip");
    EXPECT_EQ(trim(in(kClip), 0, 2).messageText(), "Error while loading Clip. Status : 2");
    expectRmdBack("load");
    // This clip loads but reports an RMD even though the file has been parked, so the trim stops
    // before a job is made.
    writeClip(dmtest::R3DClipFile().set("/rmdSidecarPresent", "true"));
    EXPECT_EQ(trim(in(kClip), 0, 2).messageText(), "Error - R3D Clip should not have Sidecar !");
    expectRmdBack("sidecar");
    EXPECT_EQ(progressLines.str(), "");
}

TEST_F(TrimR3D, ClipsWithoutRmdGetNone) {
    const std::string input = writeClip();
    ASSERT_FALSE(trim(input, 0, 2).isError);
    EXPECT_EQ(dmtest::folderEntries(dir.file("out")), std::vector<std::string>{kClip});
    // With nothing to park, putting back must not create an RMD beside the input either.
    EXPECT_FALSE(fs::exists(in(kRmd)));
}

// A status up to 2 returns true and lets the job go on; a higher one is an error and returns
// false. After 6, a later 2 does not replace the stored 6, but an error does replace an earlier 2,
// so 2 then 7 ends as 7.
TEST(R3DTrimCallback, AnErrorStaysTheJobsEndWhateverComesAfterIt) {
    const struct {
        std::vector<int> statuses;
        int end;
    } cases[] = {
        {{1, 2}, 2},
        {{1, 8, 2}, 8},
        {{6, 2, 2}, 6},
        {{2, 7}, 7},
    };
    for (const auto& c : cases) {
        // Both globals outlast a case, and an error left in g_trimErr would hold against the next
        // case's statuses.
        g_trimErr = 0;
        g_trimDone = false;
        for (const int status : c.statuses)
            EXPECT_EQ(TrimCallback(status, nullptr, 0, 0), status <= 2) << status;
        EXPECT_EQ(g_trimErr, c.end) << c.end;
        EXPECT_TRUE(g_trimDone) << c.end;
    }
}
