#include "Command/command_trim.h"

#include "support/FileContent.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/ProgressLines.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using dmtest::expectOutput;
using dmtest::fileProgressLine;
using Library = dmtest::BrawStandinInstall::Library;

const std::string kR3DClip = "A001_C001_0101XY_001.R3D";

std::string action(const std::string& input, const std::string& output, int start, int end) {
    return "{\"input_file\": \"" + input + "\", \"output_file\": \"" + output +
           "\", \"start_time_frame\": " + std::to_string(start) +
           ", \"end_time_frame\": " + std::to_string(end) + "}";
}

// One object of the result file as it is written, four-space indented inside the array.
std::string resultObject(const std::string& input, const std::string& output, bool success,
                         const std::string& details, const std::string& finalPath) {
    return "    {\n        \"input_file\": \"" + input + "\",\n        \"output_file\": \"" + output +
           "\",\n        \"success\": " + (success ? "true" : "false") + ",\n        \"details\": \"" +
           details + "\",\n        \"finalTrimmedFilepath\": \"" + finalPath + "\"\n    }";
}

std::string resultFile(const std::vector<std::string>& objects) {
    std::string text = "[\n";
    for (size_t i = 0; i < objects.size(); ++i)
        text += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
    return text + "]";
}

class TrimCommand : public testing::Test {
protected:
    dmtest::TempDir home;
    dmtest::TempDir dir;
    dmtest::BrawStandinInstall panel;

    TrimCommand() {
        dmtest::installR3DStandin(panel.processUtils());
        fs::create_directories(dir.file("in"));
        fs::create_directories(dir.file("out"));
    }

    std::string path(const std::string& name) const { return dir.file(name); }

    dmtest::ProcessOutput run(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"-tessivane_trim"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path());
    }

    dmtest::ProcessOutput runActions(const std::vector<std::string>& actions) const {
        std::string content = "[";
        for (size_t i = 0; i < actions.size(); ++i)
            content += (i == 0 ? "" : ",\n") + actions[i];
        dmtest::writeFile(path("actions.json"), content + "]");
        return run({path("actions.json"), path("result.json")});
    }

    std::string result() const { return dmtest::readFile(path("result.json")); }
};

} // namespace

TEST_F(TrimCommand, ArgumentsAndActionFilesThatCannotBeUsed) {
    struct Case {
        std::vector<std::string> args;
        std::string actions;
        int code;
        std::string err;
    };
    const std::string file = path("actions.json");
    const std::string result = path("result.json");
    // The reader's other faults are tested on the reader itself.
    const Case cases[] = {
        {{}, "", 2, "Impossible to call command_trimR3D with less than 2 parameters"},
        {{"-logLevel", "1", file},
         "",
         2,
         "Impossible to call command_trimR3D with less than 4 parameters  when logLevel inside"},
        {{"-logLevel", "not a number", file, result}, "[]", 0, ""},
        {{file, result}, "[{\"input_file\": \"a.braw\"}", 255, "Error Reading Json : Error JSON Syntax"},
        {{path("missing.json"), result}, "", 255, "Error Reading Json : Not Found"},
    };
    for (const Case& c : cases) {
        dmtest::writeFile(file, c.actions);
        fs::remove(result);
        const std::string label = c.args.empty() ? "no argument" : c.args.front() + " " + c.actions;
        expectOutput(run(c.args), c.code, "", c.err, label);
        EXPECT_EQ(fs::exists(result), c.code == 0) << label;
        if (c.code == 0) {
            EXPECT_EQ(dmtest::readFile(result), "[]") << label;
        }
    }
}

TEST_F(TrimCommand, SdksThatDoNotStartStopTheRunWithoutAResult) {
    const std::string braw = dmtest::BrawClipFile().write(path("in/clip.braw"));
    const std::string r3d = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    {
        dmtest::BrawStandinInstall noBraw(Library::Missing);
        expectOutput(
            runActions({action(r3d, path("out/x.R3D"), 0, 2), action(braw, path("out/x.braw"), 0, 2)}), 254,
            "", "Impossible to init BMD ! Code Err : 1", "BRAW");
        EXPECT_FALSE(fs::exists(path("result.json")));
    }
    fs::remove(panel.processUtils() + "REDR3D.dylib");
    expectOutput(runActions({action(braw, path("out/x.braw"), 0, 2), action(r3d, path("out/x.R3D"), 0, 2)}),
                 254, "", "Impossible to init R3D ! Code Err : 1", "R3D");
    EXPECT_FALSE(fs::exists(path("result.json")));
    EXPECT_FALSE(fs::exists(path("out/x.braw")));
}

TEST_F(TrimCommand, TrimsBrawClipsWithTheirSidecar) {
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("in/clip.sidecar"), "{\"timecode\": \"01:00:00:00\"}\n");
    const std::string output = path("out/clip_trimmed.braw");
    const dmtest::ProcessOutput trimmed = runActions({action(input, output, 10, 20)});
    expectOutput(trimmed, 0,
                 fileProgressLine(0, "20") + fileProgressLine(0, "50") + fileProgressLine(0, "70") +
                     fileProgressLine(0, "100") + fileProgressLine(0, "100"),
                 "", "trim");
    EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", output)}));
    EXPECT_EQ(dmtest::readFile(path("in/clip.sidecar")), "{\"timecode\": \"01:00:00:00\"}\n");
    EXPECT_FALSE(fs::exists(path("in/clip_tempRenamed.sidecar")));
    EXPECT_EQ(dmtest::readFile(path("out/clip_trimmed.sidecar")), "{\"timecode\": \"01:00:00:10\"}\n");

    dmtest::writeFile(path("list.txt"), output + "\n");
    const dmtest::ProcessOutput infos = dmtest::runProcess(
        DM_DESKTOP_EXE, {"-show_metadata", path("list.txt"), path("infos.json")}, home.path());
    EXPECT_EQ(infos.exitCode, 0) << infos.err;
    EXPECT_NE(dmtest::readFile(path("infos.json")).find("\"nb_frames\": 10,"), std::string::npos);
}

TEST_F(TrimCommand, BrawFailuresSayWhyAndTheRunGoesOn) {
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    const std::string failing =
        dmtest::BrawClipFile().set("/trimResult", "-7").write(path("in/failing.braw"));
    const std::string mov = path("in/clip.mov");
    const dmtest::ProcessOutput output =
        runActions({action(input, path("out/a.braw"), 91, 101), action(failing, path("out/b.braw"), 0, 10),
                    action(mov, path("out/c.mov"), 0, 10), action(input, path("out/d.braw"), 90, 100)});
    // 10 frames each, 40 in all; the .mov action never progresses, so the run never shows 100.
    expectOutput(output, 0,
                 fileProgressLine(0, "25") + fileProgressLine(1, "30") + fileProgressLine(1, "37.5") +
                     fileProgressLine(1, "42.5") + fileProgressLine(1, "50") + fileProgressLine(1, "50") +
                     fileProgressLine(3, "55") + fileProgressLine(3, "62.5") + fileProgressLine(3, "67.5") +
                     fileProgressLine(3, "75") + fileProgressLine(3, "75"),
                 "", "failures");
    EXPECT_EQ(
        result(),
        resultFile({resultObject(input, path("out/a.braw"), false,
                                 "Input frame numbers are not good !  - Total frames : 100 - InFrame : 91 - "
                                 "outFrame : 101",
                                 path("out/a.braw")),
                    resultObject(failing, path("out/b.braw"), false, "Error - Final Result Code is : -7 - -7",
                                 path("out/b.braw")),
                    resultObject(mov, path("out/c.mov"), false, "Unknown format", ""),
                    resultObject(input, path("out/d.braw"), true, "", path("out/d.braw"))}));
}

TEST_F(TrimCommand, TrimsR3DClipsWithTheirRmd) {
    const std::string input = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    dmtest::writeFile(path("in/A001_C001_0101XY.RMD"), "<rmd/>");
    const std::string output = path("out/" + kR3DClip);
    std::string progress;
    for (const char* percent : {"10", "20", "30", "40", "50", "60", "60", "80", "80", "100", "100"})
        progress += fileProgressLine(0, percent);
    expectOutput(runActions({action(input, output, 10, 20)}), 0, progress, "", "trim");
    EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", output)}));
    EXPECT_EQ(dmtest::readFile(path("out/A001_C001_0101XY.RMD")), "<rmd/>");
    EXPECT_EQ(dmtest::readFile(path("in/A001_C001_0101XY.RMD")), "<rmd/>");
    EXPECT_FALSE(fs::exists(path("in/A001_C001_0101XY_tempRmd.RMD")));
}

TEST_F(TrimCommand, R3DRefusalsAndFailedJobsSayWhy) {
    const std::string refused =
        dmtest::R3DClipFile().set("/createStatus", "11").write(path("in/A001_C002_0101XY_001.R3D"));
    const std::string failing =
        dmtest::R3DClipFile().set("/finalStatus", "8").write(path("in/A001_C003_0101XY_001.R3D"));
    const dmtest::ProcessOutput output = runActions(
        {action(refused, path("out1/refused.R3D"), 0, 2), action(failing, path("out2/failing.R3D"), 0, 2)});
    expectOutput(output, 0,
                 fileProgressLine(0, "50") + fileProgressLine(1, "75") + fileProgressLine(1, "100") +
                     fileProgressLine(1, "100"),
                 "", "failures");
    EXPECT_EQ(result(), resultFile({resultObject(refused, path("out1/refused.R3D"), false,
                                                 "Error Starting Trim : output path is invalid", ""),
                                    resultObject(failing, path("out2/failing.R3D"), false,
                                                 "Error Writing to Output", "")}));
    EXPECT_TRUE(fs::is_directory(path("out1")));
}

TEST_F(TrimCommand, EmptyListsAndUnknownFormatsStartNoSdk) {
    dmtest::BrawStandinInstall noSdk(Library::Missing);
    expectOutput(runActions({}), 0, "", "", "empty");
    EXPECT_EQ(result(), "[]");
    expectOutput(runActions({action(path("in/clip.MOV"), path("out/clip.MOV"), 0, 5),
                             action(path("in/noextension"), path("out/x"), 0, 5)}),
                 0, "", "", "unknown");
    EXPECT_EQ(
        result(),
        resultFile({resultObject(path("in/clip.MOV"), path("out/clip.MOV"), false, "Unknown format", ""),
                    resultObject(path("in/noextension"), path("out/x"), false, "Unknown format", "")}));
}

TEST_F(TrimCommand, AResultThatCannotBeWrittenIsAFailure) {
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("actions.json"), "[" + action(input, path("out/clip.braw"), 0, 10) + "]");
    const dmtest::ProcessOutput output = run({path("actions.json"), path("missing/result.json")});
    EXPECT_EQ(output.exitCode, 253);
    EXPECT_EQ(output.err, "Error while writing Json Output : Error Writing");
    EXPECT_TRUE(fs::exists(path("out/clip.braw")));
}

TEST_F(TrimCommand, OutputsThatNameAnInputOrAnotherOutputAreRefused) {
    const std::string clip = path("in/a.braw");
    const std::string actions = path("actions.json");
    const std::string result = path("result.json");
    dmtest::writeFile(clip, "clip");
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    const struct {
        std::vector<std::string> outputs;
        std::string result;
        std::string err;
    } cases[] = {
        {{path("out/a.braw")},
         actions,
         named("RESULT", actions) + " names input " + named("ACTIONS", actions)},
        {{clip}, result, named("output_file", clip) + " names input " + named("input_file", clip)},
        {{path("out/../actions.json")},
         result,
         named("output_file", path("out/../actions.json")) + " names input " + named("ACTIONS", actions)},
        {{result}, result, named("output_file", result) + " names output " + named("RESULT", result)},
        {{path("out/a.braw"), path("out/a.braw")},
         result,
         named("output_file", path("out/a.braw")) + " names output " +
             named("output_file", path("out/a.braw"))},
    };
    for (const auto& c : cases) {
        std::string list = "[";
        for (const std::string& output : c.outputs)
            list += (list.size() > 1 ? ", " : "") + action(clip, output, 0, 10);
        dmtest::writeFile(actions, list + "]");

        expectOutput(run({actions, c.result}), 251, "", "Output " + c.err, c.err);
        EXPECT_EQ(dmtest::readFile(clip), "clip") << c.err;
        EXPECT_EQ(dmtest::readFile(actions), list + "]") << c.err;
        EXPECT_FALSE(fs::exists(result)) << c.err;
        EXPECT_FALSE(fs::exists(path("out/a.braw"))) << c.err;
    }
}

TEST_F(TrimCommand, AFifoGivenAsTheActionFileIsRefused) {
    dmtest::WatchedFifo fifo(path("actions.fifo"));
    const dmtest::ProcessOutput output = run({fifo.path(), path("result.json")});

    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    expectOutput(output, 255, "", "Error Reading Json : Error Reading", "FIFO");
    EXPECT_FALSE(fs::exists(path("result.json")));
}

// Action files the reader would misread or not survive are syntax errors; no SDK starts, no result.
TEST_F(TrimCommand, ActionsTheReaderCannotReadExactlyAreASyntaxError) {
    const std::string clip = path("in/clip.braw");
    const std::string contents[] = {
        std::string(131000, '[') + std::string(131000, ']'),
        "[" + action(clip, path("out/clip.braw"), 0, 5) + "]" + std::string("\0[]", 3),
        "[" + action(clip + "\\u0000.bak", path("out/clip.braw"), 0, 5) + "]",
        "[" +
            action(clip, path("out/clip.braw"), 0, 5)
                .replace(1, 0, "\"s\": " + std::string(100, '1') + "e308, ") +
            "]",
        "[" + action(clip, path("out/clip.braw"), 0, 5).replace(1, 0, "\"s\": 4.363331e308, ") + "]",
    };
    for (const std::string& content : contents) {
        const std::string label = content.substr(0, 60);
        dmtest::writeFile(path("actions.json"), content);
        expectOutput(run({path("actions.json"), path("result.json")}), 255, "",
                     "Error Reading Json : Error JSON Syntax", label);
        EXPECT_FALSE(fs::exists(path("result.json"))) << label;
    }
}

// The result is valid UTF-8 whatever bytes an action's path holds.
TEST_F(TrimCommand, InvalidUtf8OfAPathIsRepairedInTheResult) {
    expectOutput(runActions({action(path("in/cl\xFFip.MOV"), path("out/cl\xFFip.MOV"), 0, 5)}), 0, "", "",
                 "invalid UTF-8");
    EXPECT_EQ(result(),
              resultFile({resultObject(path("in/cl\xEF\xBF\xBDip.MOV"), path("out/cl\xEF\xBF\xBDip.MOV"),
                                       false, "Unknown format", "")}));
}

TEST_F(TrimCommand, ClipsWhosePathIsNotUtf8AreTrimmedLikeAnyOther) {
    // "café" in Latin-1: a path is bytes, not always UTF-8; the result shows such a byte as U+FFFD.
    const std::string folder = path("caf\xE9");
    const std::string shown = path("caf\xEF\xBF\xBD");
    fs::create_directories(folder + "/out");
    const std::string braw = dmtest::BrawClipFile().write(folder + "/clip.braw");
    dmtest::writeFile(folder + "/clip.sidecar", "{\"timecode\": \"01:00:00:00\"}\n");
    const std::string r3d = dmtest::R3DClipFile().write(folder + "/" + kR3DClip);
    const std::map<std::string, std::string> before = dmtest::folderTree(folder);
    const dmtest::ProcessOutput output = runActions(
        {action(braw, folder + "/out/clip.braw", 10, 12), action(r3d, folder + "/out/" + kR3DClip, 10, 12)});
    std::string progress;
    for (const auto& [index, percent] :
         {std::pair{0, "0"}, {0, "25"}, {0, "25"}, {0, "50"}, {0, "50"}, {1, "75"}, {1, "100"}, {1, "100"}})
        progress += fileProgressLine(index, percent);
    expectOutput(output, 0, progress, "", "not UTF-8");
    EXPECT_EQ(result(), resultFile({resultObject(shown + "/clip.braw", shown + "/out/clip.braw", true, "",
                                                 shown + "/out/clip.braw"),
                                    resultObject(shown + "/" + kR3DClip, shown + "/out/" + kR3DClip, true, "",
                                                 shown + "/out/" + kR3DClip)}));
    EXPECT_EQ(dmtest::readFile(folder + "/out/clip.sidecar"), "{\"timecode\": \"01:00:00:10\"}\n");
    std::map<std::string, std::string> after = dmtest::folderTree(folder);
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("out/"); });
    EXPECT_EQ(after, before);
}
