#include "Command/command_trim.h"

#include "Platform/qvModuleProbe.h"
#include "support/FaultyFolders.h"
#include "support/FileContent.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/ProgressLines.h"
#include "support/SpecialFiles.h"
#include "support/StartedProcess.h"
#include "support/SyscallTrace.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using dmtest::expectOutput;
using dmtest::fileProgressLine;
using Library = dmtest::BrawStandinInstall::Library;

// The tests pair this clip with A001_C001_0101XY.RMD, the name without its last _001 part, so
// segments _001 and _002 of one clip share a single RMD.
const std::string kR3DClip = "A001_C001_0101XY_001.R3D";

std::string action(const std::string& input, const std::string& output, int start, int end) {
    return "{\"input_file\": \"" + input + "\", \"output_file\": \"" + output +
           "\", \"start_time_frame\": " + std::to_string(start) +
           ", \"end_time_frame\": " + std::to_string(end) + "}";
}

// One object of the result file as it is written, four-space indented inside the array.
std::string resultObject(const std::string& input, const std::string& output, bool success,
                         const std::string& details, const std::string& finalPath) {
    // Compared as exact text, so member order, spaces and indentation count. Nothing is escaped
    // here, which means the expected paths and details must not contain quotes or backslashes.
    return "    {\n        \"input_file\": \"" + input + "\",\n        \"output_file\": \"" + output +
           "\",\n        \"success\": " + (success ? "true" : "false") + ",\n        \"details\": \"" +
           details + "\",\n        \"finalTrimmedFilepath\": \"" + finalPath + "\"\n    }";
}

// Puts a comma after all objects but the last. With no objects it gives "[\n]", while the program
// writes "[]" for an empty list, so the tests of empty lists compare with "[]" directly instead of
// calling this.
std::string resultFile(const std::vector<std::string>& objects) {
    std::string text = "[\n";
    for (size_t i = 0; i < objects.size(); ++i)
        text += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
    return text + "]";
}

// GoogleTest builds a new fixture object for each test, so no folder or installed library carries
// over from one test to the next. Within a test that loops over cases the folders are shared, and
// the loop has to reset them itself.
class TrimCommand : public testing::Test {
protected:
    // Kept apart from dir so that whatever a run writes in its home cannot show up in the before
    // and after snapshots taken of dir.
    dmtest::TempDir home;
    dmtest::TempDir dir;
    dmtest::BrawStandinInstall panel;

    // The R3D library goes into the same folder as the BRAW one, so panel has to be constructed
    // first; members are initialised before this body runs. The folders in and out exist from the
    // start, which matters because a BRAW trim into a folder that does not exist fails.
    TrimCommand() {
        dmtest::installR3DStandin(panel.processUtils());
        fs::create_directories(dir.file("in"));
        fs::create_directories(dir.file("out"));
    }

    std::string path(const std::string& name) const { return dir.file(name); }

    // Waits for the program to end and returns its output. A given folder becomes the current
    // folder of the child, from which relative clip and result paths count; an empty one means the
    // test did not choose any.
    dmtest::ProcessOutput run(const std::vector<std::string>& args, const std::string& folder = "") const {
        std::vector<std::string> all = {"-tessivane_trim"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path(), folder);
    }

    // Joins the actions as they are, so a malformed action reaches the program malformed. An empty
    // list gives "[]". The file is replaced on each call, and a run started later under the same
    // name reads the newest list.
    void writeActions(const std::vector<std::string>& actions) const {
        std::string content = "[";
        for (size_t i = 0; i < actions.size(); ++i)
            content += (i == 0 ? "" : ",\n") + actions[i];
        dmtest::writeFile(path("actions.json"), content + "]");
    }

    // Uses the fixed names actions.json and result.json in dir, so a second call in one test
    // replaces the actions of the first. Tests that need two runs at once write their own pairs of
    // files.
    dmtest::ProcessOutput runActions(const std::vector<std::string>& actions,
                                     const std::string& folder = "") const {
        writeActions(actions);
        return run({path("actions.json"), path("result.json")}, folder);
    }

    // Reads whatever result.json holds at this moment. In a loop that may still be the file of an
    // earlier case, which is why the test of unusable arguments removes it before each run.
    std::string result() const { return dmtest::readFile(path("result.json")); }

    // Stand-in clips named in a layout by what they are rather than by their bytes; slow ones take a
    // few tenths of a second to trim, so that a run can be killed while it trims.
    static inline const std::string kBrawClipFile = "<BRAW clip>";
    // The slow kinds differ from the plain ones by one property in the clip file, so their bytes
    // differ too and layoutOf can tell the two apart.
    static inline const std::string kSlowBrawClipFile = "<slow BRAW clip>";
    static inline const std::string kR3DClipFile = "<R3D clip>";
    static inline const std::string kSlowR3DClipFile = "<slow R3D clip>";
    // Meant for expected layouts only: clipBytes has no branch for it, so writeLayout would write
    // these words as the file's text. It fits ranges of ten frames, such as 10 to 20 or 0 to 10; a
    // test with another range has to check its clip in another way.
    static inline const std::string kTrimmedClip = "<clip of 10 frames>";

    // Makes the clip in a scratch folder and reads it back, so the bytes must not depend on where
    // the file was written: layoutOf recognises a clip by comparing it with a newly made one. Text
    // that names no kind is returned unchanged, which lets a layout hold sidecar text or
    // ready-made clip bytes next to the named kinds.
    static std::string clipBytes(const std::string& kind) {
        const dmtest::TempDir scratch;
        const std::string file = scratch.file("clip");
        if (kind == kBrawClipFile)
            return dmtest::readFile(dmtest::BrawClipFile().write(file));
        if (kind == kSlowBrawClipFile)
            return dmtest::readFile(dmtest::BrawClipFile().set("/trimStepMs", "60").write(file));
        if (kind == kR3DClipFile)
            return dmtest::readFile(dmtest::R3DClipFile().write(file));
        if (kind == kSlowR3DClipFile)
            return dmtest::readFile(dmtest::R3DClipFile().set("/trimFrameMs", "30").write(file));
        return kind;
    }

    // Empties folder and writes each file of the layout below it.
    static void writeLayout(const std::string& folder, const std::map<std::string, std::string>& layout) {
        // Everything below folder goes, including outputs and links of the previous case. Tests
        // therefore create an out folder inside the same root after this call, not before it.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& [name, content] : layout) {
            // A name may contain folders, as in "c/clip.braw", and these must exist before the
            // file can be written.
            fs::create_directories(fs::path(folder + "/" + name).parent_path());
            dmtest::writeFile(folder + "/" + name, clipBytes(content));
        }
    }

    // Every file below folder, a stand-in clip or a trimmed clip by what it is (a link as a link, a FIFO
    // as "<other>").
    static std::map<std::string, std::string> layoutOf(const std::string& folder) {
        std::map<std::string, std::string> layout = dmtest::folderTree(folder);
        // Folders are dropped, so an empty out folder makes no difference between two layouts. A
        // test that has to notice a leftover empty folder uses folderEntries or folderTree
        // instead.
        std::erase_if(layout, [](const auto& entry) { return entry.second == "<folder>"; });
        for (auto& [name, content] : layout) {
            for (const std::string& kind :
                 {kBrawClipFile, kSlowBrawClipFile, kR3DClipFile, kSlowR3DClipFile}) {
                // The whole content must match, so a clip changed by even one byte keeps its raw
                // bytes as its value and the comparison with the expected layout fails.
                if (content == clipBytes(kind))
                    content = kind;
            }
            // The comma after 10 is part of the search: the clips made here have 100 frames, and
            // "frameCount": 100, would match without it.
            if (content.find("\"frameCount\": 10,") != std::string::npos)
                content = kTrimmedClip;
        }
        return layout;
    }

    // Starts the trim of actions.json and kills it as soon as moment() is true.
    bool killTrimWhen(const std::function<bool()>& moment) const {
        // The result has to be asserted by the caller. If the run ends before the moment comes,
        // nothing was interrupted and the rest of the test would check an ordinary trim.
        return dmtest::killWhen(DM_DESKTOP_EXE,
                                {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path(),
                                moment);
    }
};

using TrimLayout = std::map<std::string, std::string>;

// The strace options that kill a run (SIGKILL) as it enters the first rename or link that would put a file
// under one of paths: that call is never made.
std::vector<std::string> killedAsAFileTakesOneOf(const std::vector<std::string>& paths) {
    // Lists the variants together because the C library and the program may reach the same
    // operation through different system calls. The same list serves for tracing and for
    // injecting, so a call that is watched is also one that kills.
    const std::string calls = "rename,renameat,renameat2,link,linkat";
    std::vector<std::string> options = {"-e", "trace=" + calls, "-e", "inject=" + calls + ":signal=SIGKILL"};
    // Each -P adds one path to strace's filter. Calls on other paths, such as staging names or the
    // parked sidecar, then pass without the signal.
    for (const std::string& path : paths)
        options.insert(options.end(), {"-P", path});
    return options;
}

// True once a name in folder starts with prefix.
bool holdsNameStarting(const std::string& folder, const std::string& prefix) {
    // The folder is searched while another process adds and removes names, or before it exists.
    // With an error code such a failure ends the search and counts as "no such name" instead of
    // throwing out of a waiting loop.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        // The prefix "." alone covers the names .dmpark-, .qvstage- and .qvpublish- together,
        // which is how tests ask whether anything at all was left behind.
        if (entry->path().filename().string().starts_with(prefix))
            return true;
    }
    return false;
}

// Root opens every folder, also one that may not be read: runs over such a folder are made by an ordinary
// user, nobody (65534) when the test runs as root, over files that user owns.
constexpr uid_t kNobody = 65534;

// The program with args as that user starts it.
std::pair<std::string, std::vector<std::string>> asOrdinaryUser(const std::vector<std::string>& args) {
    // A user without root rights is already bound by folder permissions, so the program can be
    // started directly and setpriv, which needs privileges, is not used.
    if (geteuid() != 0)
        return {DM_DESKTOP_EXE, args};
    // The numbers have to stay equal to kNobody, since the files are given to that id. Clearing
    // the supplementary groups keeps root's groups from opening a folder that the user alone could
    // not read.
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", DM_DESKTOP_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return {"/usr/bin/setpriv", all};
}

// Gives that user the folder and everything in it, and a way through each folder that leads to it.
void giveToOrdinaryUser(const std::string& folder, const std::vector<std::string>& ways) {
    // Without root the files already belong to the user who starts the program, and changing the
    // owner would be refused.
    if (geteuid() != 0)
        return;
    // lchown changes a link itself and not what it points to, so a link in the folder cannot pass
    // a file elsewhere to the other user. A failed ASSERT here leaves only this function; the
    // calling test goes on with the failure recorded.
    ASSERT_EQ(lchown(folder.c_str(), kNobody, kNobody), 0) << folder;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    // Search permission on the folders above is enough to reach a known path. It does not let the
    // other user list those folders, and it leaves the existing bits as they are.
    for (const std::string& way : ways)
        fs::permissions(way, fs::perms::others_exec, fs::perm_options::add);
}

// Replaces the file at path by a new one holding content, on the inode the file had: a file system that
// gives a freed inode back at once does so for the next file made (ext4, tmpfs); another is made to seem
// to, journal's entry naming the old inode being made to name the new one.
void replaceOnTheSameInode(const std::string& path, const std::string& content, const std::string& journal) {
    // The identity must be read before the file is removed, because afterwards there is nothing
    // left to compare the new inode with.
    struct stat old {};
    ASSERT_EQ(stat(path.c_str(), &old), 0);
    fs::remove(path);
    dmtest::writeFile(path, content);
    struct stat made {};
    ASSERT_EQ(stat(path.c_str(), &made), 0);
    // The file system gave the number back, so the journal already names the new file and needs no
    // change.
    if (made.st_ino == old.st_ino)
        return;
    std::string text = dmtest::readFile(journal);
    const std::string named = std::to_string(old.st_dev) + " " + std::to_string(old.st_ino) + " ";
    // The journal must begin with "device inode " of the old file; rfind with position 0 is a test
    // for a prefix. Otherwise the replacement below would overwrite some other text.
    ASSERT_EQ(text.rfind(named, 0), 0u) << text;
    // Only the two numbers change. With device 5 and inodes 41 and 57, a line starting "5 41 "
    // then starts "5 57 ", and the path length and the path after it stay as the run wrote them.
    text.replace(0, named.size(), std::to_string(made.st_dev) + " " + std::to_string(made.st_ino) + " ");
    dmtest::writeFile(journal, text);
}

} // namespace

// Exit code 2 stands for too few arguments and 255 for an action file that cannot be used; neither
// leaves a result. A log level that is not a number is accepted, and the run goes on to write "[]"
// for its empty list.
TEST_F(TrimCommand, ArgumentsAndActionFilesThatCannotBeUsed) {
    struct Case {
        std::vector<std::string> args;
        std::string actions;
        int code;
        std::string err;
    };
    // With -logLevel in the list the program asks for four parameters, so "-logLevel 1
    // actions.json" is refused although it has more than two. The double space in that message
    // belongs to the expected text.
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
        // Without this, the result written by the third case would still be there for the fourth,
        // which expects none.
        fs::remove(result);
        const std::string label = c.args.empty() ? "no argument" : c.args.front() + " " + c.actions;
        expectOutput(run(c.args), c.code, "", c.err, label);
        // Ties the two together for all cases: a result file exists exactly when the run ended
        // with 0.
        EXPECT_EQ(fs::exists(result), c.code == 0) << label;
        if (c.code == 0) {
            EXPECT_EQ(dmtest::readFile(result), "[]") << label;
        }
    }
}

// Either list holds one clip of each format, and the clip whose SDK works comes first. Empty
// standard output and no x.braw show that the SDKs are started before the first clip is trimmed,
// so one broken SDK stops the other format's clips as well.
TEST_F(TrimCommand, SdksThatDoNotStartStopTheRunWithoutAResult) {
    const std::string braw = dmtest::BrawClipFile().write(path("in/clip.braw"));
    const std::string r3d = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    {
        // Lives only in this block, so that the second half runs with the R3D library as the only
        // one absent.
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

// Start and end are frame numbers with the end left out: 10 to 20 gives 10 frames. The sidecar's
// timecode moves on by the start, from 01:00:00:00 to 01:00:00:10, in the copy beside the trimmed
// clip only.
TEST_F(TrimCommand, TrimsBrawClipsWithTheirSidecar) {
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("in/clip.sidecar"), "{\"timecode\": \"01:00:00:00\"}\n");
    const std::string output = path("out/clip_trimmed.braw");
    const dmtest::ProcessOutput trimmed = runActions({action(input, output, 10, 20)});
    // With one action the percentages are those of the trim itself: 20, 50, 70, 100 and a second
    // 100. The same five steps are the basis for the scaled numbers in runs with several actions.
    expectOutput(trimmed, 0,
                 fileProgressLine(0, "20") + fileProgressLine(0, "50") + fileProgressLine(0, "70") +
                     fileProgressLine(0, "100") + fileProgressLine(0, "100"),
                 "", "trim");
    EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", output)}));
    EXPECT_EQ(dmtest::readFile(path("in/clip.sidecar")), "{\"timecode\": \"01:00:00:00\"}\n");
    EXPECT_FALSE(fs::exists(path("in/clip_tempRenamed.sidecar")));
    EXPECT_EQ(dmtest::readFile(path("out/clip_trimmed.sidecar")), "{\"timecode\": \"01:00:00:10\"}\n");

    // Asks the program itself to read the trimmed clip, so the output is checked as a usable clip
    // and not just as a file with the right name.
    dmtest::writeFile(path("list.txt"), output + "\n");
    const dmtest::ProcessOutput infos = dmtest::runProcess(
        DM_DESKTOP_EXE, {"-show_metadata", path("list.txt"), path("infos.json")}, home.path());
    EXPECT_EQ(infos.exitCode, 0) << infos.err;
    // The comma keeps "nb_frames": 100, from matching, which is what an untrimmed copy of the
    // input would report.
    EXPECT_NE(dmtest::readFile(path("infos.json")).find("\"nb_frames\": 10,"), std::string::npos);
}

// A module whose loading never ends counts as missing once the probe's time limit has passed (both SDKs
// at once, so that the test waits for the limit once).
TEST_F(TrimCommand, AnSdkModuleWhoseLoadingNeverEndsCountsAsMissing) {
    const std::string braw = dmtest::BrawClipFile().write(path("in/clip.braw"));
    const std::string r3d = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    // Both modules are replaced before either run starts, and each run lists clips of one format
    // only, so each one meets exactly one module that hangs.
    for (const std::string& module :
         {panel.processUtils() + "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI",
          panel.processUtils() + "REDR3D.dylib"})
        fs::copy_file(DM_HANGING_MODULE, module, fs::copy_options::overwrite_existing);
    // Two action files and two result files, because the runs overlap and would otherwise write
    // over each other's result.
    dmtest::writeFile(path("braw.json"), "[" + action(braw, path("out/x.braw"), 0, 2) + "]");
    dmtest::writeFile(path("r3d.json"), "[" + action(r3d, path("out/x.R3D"), 0, 2) + "]");
    dmtest::StartedProcess brawRun(
        DM_DESKTOP_EXE, {"-tessivane_trim", path("braw.json"), path("braw_result.json")}, home.path());
    dmtest::StartedProcess r3dRun(
        DM_DESKTOP_EXE, {"-tessivane_trim", path("r3d.json"), path("r3d_result.json")}, home.path());
    // The allowance is taken from the probe's own limit, so changing that limit does not break the
    // test. The extra 20 seconds cover starting the processes on a busy machine.
    const auto patience = qvModuleProbe::kLoadTimeLimit + std::chrono::seconds(20);
    // Checked before wait(), which would block for as long as the run does; a run that hangs is
    // then reported as a failure.
    ASSERT_TRUE(brawRun.endsWithin(patience)) << "the BRAW run waits for the module";
    ASSERT_TRUE(r3dRun.endsWithin(patience)) << "the R3D run waits for the module";
    expectOutput(brawRun.wait(), 254, "", "Impossible to init BMD ! Code Err : 1", "BRAW");
    expectOutput(r3dRun.wait(), 254, "", "Impossible to init R3D ! Code Err : 1", "R3D");
    EXPECT_EQ(dmtest::folderEntries(path("out")), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path("braw_result.json")));
    EXPECT_FALSE(fs::exists(path("r3d_result.json")));
}

// The child that loads a module for the probe ends with a command killed while it waits.
TEST_F(TrimCommand, TheModuleProbeEndsWithAKilledCommand) {
    const std::string module =
        panel.processUtils() + "BlackmagicRawAPI.framework/Versions/A/BlackmagicRawAPI";
    // This module writes the id of the process that loads it to a file beside itself, named like
    // the module with .pid added. That is how the test learns which process is the probe.
    fs::copy_file(DM_HANGING_MODULE, module, fs::copy_options::overwrite_existing);
    writeActions({action(dmtest::BrawClipFile().write(path("in/clip.braw")), path("out/x.braw"), 0, 2)});
    dmtest::StartedProcess trim(DM_DESKTOP_EXE,
                                {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
    // Also stops when the command has ended, since then nobody is left to load the module and the
    // file would never appear.
    while (!fs::exists(module + ".pid") && !trim.ended()) {
    }
    ASSERT_TRUE(fs::exists(module + ".pid")) << "no probe loaded the module";
    const int probe = std::stoi(dmtest::readFile(module + ".pid"));
    // SIGKILL gives the command no chance to clean up, so the probe has to end without any help
    // from its parent's own code.
    trim.signal(SIGKILL);
    trim.wait();
    // The probe ends some time after its parent, not at the same instant, so the check gets up to
    // five seconds before it counts as a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dmtest::processRuns(probe) && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_FALSE(dmtest::processRuns(probe)) << "the probe outlived the command";
    // A probe that did outlive the command would go on waiting in the module after the test; it is
    // ended here once the failure is recorded.
    if (dmtest::processRuns(probe))
        kill(probe, SIGKILL);
}

// Covers a range beyond the clip, a job that reports failure, an unknown format and a last trim
// that must still succeed. Clips have 100 frames: 91 to 101 is refused, while 90 to 100 is
// accepted because the end is not itself a frame to trim.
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
    // A failed BRAW action still names its output in finalTrimmedFilepath, whereas an unknown
    // format leaves it empty. Readers of the result must go by success and not by whether a path
    // is present.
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

// The RMD is copied without change, unlike a BRAW sidecar, whose timecode is moved. The copy takes
// the clip's name without the segment, A001_C001_0101XY.RMD, and the original is still in place
// afterwards.
TEST_F(TrimCommand, TrimsR3DClipsWithTheirRmd) {
    const std::string input = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    dmtest::writeFile(path("in/A001_C001_0101XY.RMD"), "<rmd/>");
    const std::string output = path("out/" + kR3DClip);
    std::string progress;
    // Progress comes by the frame up to 60 and then in pairs of 60, 80 and 100. The repeats are
    // part of the expected output, so eleven lines have to appear and not only the eight different
    // values.
    for (const char* percent : {"10", "20", "30", "40", "50", "60", "60", "80", "80", "100", "100"})
        progress += fileProgressLine(0, percent);
    expectOutput(runActions({action(input, output, 10, 20)}), 0, progress, "", "trim");
    EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", output)}));
    EXPECT_EQ(dmtest::readFile(path("out/A001_C001_0101XY.RMD")), "<rmd/>");
    EXPECT_EQ(dmtest::readFile(path("in/A001_C001_0101XY.RMD")), "<rmd/>");
    EXPECT_FALSE(fs::exists(path("in/A001_C001_0101XY_tempRmd.RMD")));
}

// One clip is refused when the job is created, the other fails when it ends. With two frames each,
// four in all, the refused one counts at once as 50 percent, and the second goes on with 75, 100
// and a final 100.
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
    // Failed R3D actions leave finalTrimmedFilepath empty, unlike failed BRAW actions, which
    // repeat the output path.
    EXPECT_EQ(result(), resultFile({resultObject(refused, path("out1/refused.R3D"), false,
                                                 "Error Starting Trim : output path is invalid", ""),
                                    resultObject(failing, path("out2/failing.R3D"), false,
                                                 "Error Writing to Output", "")}));
    // The folder did not exist before, so an R3D action creates its output folder, and it does so
    // before the SDK refuses the job. A BRAW action into a folder that does not exist fails
    // instead.
    EXPECT_TRUE(fs::is_directory(path("out1")));
}

// With the BRAW library absent, a run that tried to start that SDK would end with 254. Ending with
// 0 shows that the formats in the list are looked at first, and that an unknown or absent
// extension is a failed action and not a failed run.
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

// Found before any clip is trimmed: no trimmed clip is left without a result that names it. A FIFO or a
// device in the result's place stays as it is.
TEST_F(TrimCommand, AResultThatCannotBeWrittenIsAFailure) {
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("actions.json"), "[" + action(input, path("out/clip.braw"), 0, 10) + "]");
    fs::create_directories(path("folder.json"));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, path("fifo.json")));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, path("device.json")));
    // Taken after the folder, FIFO and device are in place, so the comparison below covers them as
    // well as the clip and the empty out folder.
    const std::map<std::string, std::string> before = dmtest::folderTree(dir.path());
    for (const std::string& result :
         {path("missing/result.json"), path("folder.json"), path("fifo.json"), path("device.json")}) {
        expectOutput(run({path("actions.json"), result}), 253, "",
                     "Error while writing Json Output : Error Writing", result);
        // No clip under out means that the check of the result's place came before the trim. It
        // also shows that the absent folder was not created for the result.
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << result;
    }
}

// A FIFO or a device under the name a trimmed clip or its sidecar gets stays as it is: the action fails.
TEST_F(TrimCommand, ADeviceOrFifoInAnOutputsPlaceStays) {
    const std::string braw = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("in/clip.sidecar"), "TC 01:00:00:00\n");
    const std::string red = dmtest::R3DClipFile().write(path("in/" + kR3DClip));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, path("out/a.braw")));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, path("out/b.sidecar")));
    // The trimmed R3D clip is named after the input and not after output_file: red/x.R3D really
    // becomes red/A001_C001_0101XY_001.R3D. The device therefore stands under that name, in a
    // folder of its own.
    fs::create_directory(path("red"));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, path("red/" + kR3DClip)));
    // In the second action only the sidecar's name is taken and b.braw is free. The clip must
    // still not appear, because it would then stand there without its sidecar.
    writeActions({action(braw, path("out/a.braw"), 10, 20), action(braw, path("out/b.braw"), 10, 20),
                  action(red, path("red/x.R3D"), 10, 20)});
    const std::map<std::string, std::string> before = dmtest::folderTree(dir.path());

    const dmtest::ProcessOutput output = run({path("actions.json"), path("result.json")});
    EXPECT_EQ(output.exitCode, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(result(),
              resultFile({resultObject(braw, path("out/a.braw"), false, "Output Filepath already exists",
                                       path("out/a.braw")),
                          resultObject(braw, path("out/b.braw"), false,
                                       "Output Sidecar File already exists : " + path("out/b.sidecar"),
                                       path("out/b.braw")),
                          resultObject(red, path("red/x.R3D"), false,
                                       "Trimmed File already exists : " + path("red/" + kR3DClip), "")}));
    std::map<std::string, std::string> after = dmtest::folderTree(dir.path());
    // The result file is the one difference the run may make, so it is taken out before the two
    // trees are compared.
    after.erase("result.json");
    EXPECT_EQ(after, before);
}

// A run is refused as a whole, with 251 and no result, when a file it would write is also one it
// reads or writes elsewhere. The message names the two roles and the paths as they were given, in
// the form: Output RESULT "x" names input ACTIONS "x".
TEST_F(TrimCommand, OutputsThatNameAnInputOrAnotherOutputAreRefused) {
    const std::string clip = path("in/a.braw");
    const std::string actions = path("actions.json");
    const std::string result = path("result.json");
    // Not a real clip, only a text that would show damage. The refusal has to come from comparing
    // paths, before the clip is opened by an SDK.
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
        // A size above 1 means that something already follows the opening bracket, so the comma is
        // put between actions only. The text is kept in list because it is compared with the file
        // again after the run.
        std::string list = "[";
        for (const std::string& output : c.outputs)
            list += (list.size() > 1 ? ", " : "") + action(clip, output, 0, 10);
        dmtest::writeFile(actions, list + "]");

        // The row with out/../actions.json shows that paths are compared by the file they lead to
        // and not letter by letter, while the message keeps the spelling the action used.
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
    // A FIFO gives "Error Reading", which differs from "Not Found" for an absent file and from
    // "Error JSON Syntax" for unreadable text, although all three end with 255.
    expectOutput(output, 255, "", "Error Reading Json : Error Reading", "FIFO");
    EXPECT_FALSE(fs::exists(path("result.json")));
}

// Action files the reader would misread or not survive are syntax errors; no SDK starts, no result.
TEST_F(TrimCommand, ActionsTheReaderCannotReadExactlyAreASyntaxError) {
    const std::string clip = path("in/clip.braw");
    // Nesting 131000 arrays deep, text after a NUL byte, a NUL escape inside a path, and two
    // numbers too large for a double, whose limit is about 1.8e308. The length 3 given for "\0[]"
    // is needed, since the string would otherwise end at its first byte. The numbers go into an
    // unused member "s", so the action itself is complete.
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
        // Only the start is used, because the first text is 262000 characters long and would swamp
        // a failure message.
        const std::string label = content.substr(0, 60);
        dmtest::writeFile(path("actions.json"), content);
        expectOutput(run({path("actions.json"), path("result.json")}), 255, "",
                     "Error Reading Json : Error JSON Syntax", label);
        EXPECT_FALSE(fs::exists(path("result.json"))) << label;
    }
}

// The result is valid UTF-8 whatever bytes an action's path holds.
TEST_F(TrimCommand, InvalidUtf8OfAPathIsRepairedInTheResult) {
    // The byte FF cannot occur in UTF-8 and becomes EF BF BD, the three bytes of U+FFFD. In these
    // literals the letter after a \x escape must not be a hex digit, or the compiler would take it
    // as part of the byte; the "i" of "ip" is not one.
    expectOutput(runActions({action(path("in/cl\xFFip.MOV"), path("out/cl\xFFip.MOV"), 0, 5)}), 0, "", "",
                 "invalid UTF-8");
    EXPECT_EQ(result(),
              resultFile({resultObject(path("in/cl\xEF\xBF\xBDip.MOV"), path("out/cl\xEF\xBF\xBDip.MOV"),
                                       false, "Unknown format", "")}));
}

// A trim never replaces or takes over a file that is not its output, and never changes the input's
// sidecar: each row is a folder layout before, an action (from a clip folder "c" when its paths are
// relative), and the layout after; an action that cannot keep to that fails and changes nothing.
TEST_F(TrimCommand, SidecarsAreNeverReplacedOrTakenOver) {
    const std::string w = path("w");
    // Ten frames lie between start and moved, which matches the range 10 to 20 used for each row.
    // The third text belongs to other clips and must come out of each run as it went in.
    const std::string start = "TC 01:00:00:00\n";
    const std::string moved = "TC 01:00:00:10\n";
    const std::string other = "TC 02:00:00:00\n";
    const std::string rmd = "<rmd of A001_C001/>";
    const std::string otherRmd = "<rmd of another clip/>";
    const std::string r3d = "A001_C001_0101XY_001.R3D";
    const std::string r3dRmd = "A001_C001_0101XY.RMD";
    const TrimLayout braw = {{"c/clip.braw", kBrawClipFile}, {"c/clip.sidecar", start}};
    const TrimLayout red = {{"c/" + r3d, kR3DClipFile}, {"c/" + r3dRmd, rmd}};
    // insert does not replace an entry whose name is already there, so this can add files to a
    // layout but cannot change one. A row that expects changed content for a file has to write its
    // layout out in full.
    const auto with = [](TrimLayout layout, const TrimLayout& more) {
        layout.insert(more.begin(), more.end());
        return layout;
    };
    // The folder is counted from w and is empty when paths are absolute. Empty details mean that
    // the trim should succeed; otherwise they are the expected reason, and after equals before.
    const struct {
        std::string label;
        TrimLayout before;
        std::string folder;
        std::string input;
        std::string output;
        TrimLayout after;
        std::string details;
        std::string finalPath;
    } cases[] = {
        {"output under the name sidecars were parked under", braw, "", w + "/c/clip.braw",
         w + "/c/clip_tempRenamed.braw",
         with(braw, {{"c/clip_tempRenamed.braw", kTrimmedClip}, {"c/clip_tempRenamed.sidecar", moved}}), "",
         w + "/c/clip_tempRenamed.braw"},
        {"a neighbour under the name sidecars were parked under",
         with(braw, {{"c/clip_tempRenamed.braw", kBrawClipFile}, {"c/clip_tempRenamed.sidecar", other}}), "",
         w + "/c/clip.braw", w + "/out/t.braw",
         with(braw, {{"c/clip_tempRenamed.braw", kBrawClipFile},
                     {"c/clip_tempRenamed.sidecar", other},
                     {"out/t.braw", kTrimmedClip},
                     {"out/t.sidecar", moved}}),
         "", w + "/out/t.braw"},
        {"no sidecar, beside a neighbour's parked-looking one",
         {{"c/clip.braw", kBrawClipFile}, {"c/clip_tempRenamed.sidecar", other}},
         "",
         w + "/c/clip.braw",
         w + "/out/t.braw",
         {{"c/clip.braw", kBrawClipFile},
          {"c/clip_tempRenamed.sidecar", other},
          {"out/t.braw", kTrimmedClip}},
         "",
         w + "/out/t.braw"},
        {"the output's sidecar exists", with(braw, {{"out/t.sidecar", other}}), "", w + "/c/clip.braw",
         w + "/out/t.braw", with(braw, {{"out/t.sidecar", other}}),
         "Output Sidecar File already exists : " + w + "/out/t.sidecar", w + "/out/t.braw"},
        {"relative paths count from the current folder", braw, "c", "clip.braw", "t.braw",
         with(braw, {{"c/t.braw", kTrimmedClip}, {"c/t.sidecar", moved}}), "", "t.braw"},
        {"an RMD beside under the name RMDs were parked under",
         with(red, {{"c/A001_C001_0101XY_tempRmd.RMD", otherRmd}}), "", w + "/c/" + r3d, w + "/out/x.R3D",
         with(red, {{"c/A001_C001_0101XY_tempRmd.RMD", otherRmd},
                    {"out/" + r3d, kTrimmedClip},
                    {"out/" + r3dRmd, rmd}}),
         "", w + "/out/" + r3d},
        {"no RMD, beside a parked-looking one",
         {{"c/" + r3d, kR3DClipFile}, {"c/A001_C001_0101XY_tempRmd.RMD", otherRmd}},
         "",
         w + "/c/" + r3d,
         w + "/out/x.R3D",
         {{"c/" + r3d, kR3DClipFile},
          {"c/A001_C001_0101XY_tempRmd.RMD", otherRmd},
          {"out/" + r3d, kTrimmedClip}},
         "",
         w + "/out/" + r3d},
        {"the trimmed clip's RMD exists", with(red, {{"out/" + r3dRmd, otherRmd}}), "", w + "/c/" + r3d,
         w + "/out/x.R3D", with(red, {{"out/" + r3dRmd, otherRmd}}),
         "Output RMD File already exists : " + w + "/out/" + r3dRmd, ""},
        {"a relative R3D clip", red, "c", r3d, w + "/out/x.R3D",
         with(red, {{"out/" + r3d, kTrimmedClip}, {"out/" + r3dRmd, rmd}}), "", w + "/out/" + r3d},
    };
    for (const auto& c : cases) {
        writeLayout(w, c.before);
        // Made after writeLayout, which clears w. The BRAW rows need it, since a BRAW trim does
        // not create its output folder.
        fs::create_directories(w + "/out");
        const dmtest::ProcessOutput output =
            runActions({action(c.input, c.output, 10, 20)}, c.folder.empty() ? "" : w + "/" + c.folder);
        EXPECT_EQ(output.exitCode, 0) << c.label;
        EXPECT_EQ(output.err, "") << c.label;
        EXPECT_EQ(layoutOf(w), c.after) << c.label;
        // Success is derived from the details, so a row cannot expect a failure without giving the
        // reason for it.
        EXPECT_EQ(result(),
                  resultFile({resultObject(c.input, c.output, c.details.empty(), c.details, c.finalPath)}))
            << c.label;
    }
}

// A trim reads the clip and the sidecar or RMD beside it, and writes the trimmed clip under the name it
// really gets (for R3D the SDK's name after the input, in output_file's folder) with its sidecar: an
// output on any of them refuses the run before anything moves.
TEST_F(TrimCommand, OutputsThatNameASidecarOrWhatATrimWritesAreRefused) {
    const std::string w = path("w");
    const std::string r3d = "A001_C001_0101XY_001.R3D";
    const std::string r3dRmd = "A001_C001_0101XY.RMD";
    const TrimLayout braw = {{"c/clip.braw", kBrawClipFile}, {"c/clip.sidecar", "TC 01:00:00:00\n"}};
    const TrimLayout red = {{"c/" + r3d, kR3DClipFile}, {"c/" + r3dRmd, "<rmd/>"}};
    // Takes the role as a string because these roles are longer phrases, such as "sidecar of
    // input_file" or "trimmed clip of output_file", which tell the user that the clash is with a
    // file the action did not name itself.
    const auto named = [](const std::string& role, const std::string& file) {
        return role + " \"" + file + "\"";
    };
    const std::string result = path("result.json");
    const std::string clipSidecar = w + "/c/clip.sidecar";
    const std::string clipRmd = w + "/c/" + r3dRmd;
    // Each row makes one pair clash. Sidecar names drop the extension, so clip.BRAW beside
    // clip.braw would need the same clip.sidecar. R3D outputs take the input's name, so x.R3D and
    // y.R3D in one folder would be the same file. A relative RESULT is shown as given, while the
    // sidecar it hits is shown with its full path.
    const struct {
        std::string label;
        TrimLayout layout;
        std::string folder;
        std::vector<std::string> actions;
        std::string result;
        std::string err;
    } cases[] = {
        {"the result on the clip's sidecar",
         braw,
         "",
         {action(w + "/c/clip.braw", w + "/out/t.braw", 10, 20)},
         clipSidecar,
         named("RESULT", clipSidecar) + " names input " + named("sidecar of input_file", clipSidecar)},
        {"the result on the clip's RMD",
         red,
         "",
         {action(w + "/c/" + r3d, w + "/out/x.R3D", 10, 20)},
         clipRmd,
         named("RESULT", clipRmd) + " names input " + named("sidecar of input_file", clipRmd)},
        {"a relative result on the clip's sidecar",
         braw,
         "c",
         {action("clip.braw", w + "/out/t.braw", 10, 20)},
         "clip.sidecar",
         named("RESULT", "clip.sidecar") + " names input " + named("sidecar of input_file", clipSidecar)},
        {"the result on the output's sidecar",
         braw,
         "",
         {action(w + "/c/clip.braw", w + "/out/t.braw", 10, 20)},
         w + "/out/t.sidecar",
         named("sidecar of output_file", w + "/out/t.sidecar") + " names output " +
             named("RESULT", w + "/out/t.sidecar")},
        {"the result on the trimmed R3D clip",
         red,
         "",
         {action(w + "/c/" + r3d, w + "/out/x.R3D", 10, 20)},
         w + "/out/" + r3d,
         named("trimmed clip of output_file", w + "/out/" + r3d) + " names output " +
             named("RESULT", w + "/out/" + r3d)},
        {"the result on the trimmed clip's RMD",
         red,
         "",
         {action(w + "/c/" + r3d, w + "/out/x.R3D", 10, 20)},
         w + "/out/" + r3dRmd,
         named("sidecar of output_file", w + "/out/" + r3dRmd) + " names output " +
             named("RESULT", w + "/out/" + r3dRmd)},
        {"the output on the clip's sidecar",
         braw,
         "",
         {action(w + "/c/clip.braw", clipSidecar, 10, 20)},
         result,
         named("output_file", clipSidecar) + " names input " + named("sidecar of input_file", clipSidecar)},
        {"the output's sidecar on the clip's",
         braw,
         "",
         {action(w + "/c/clip.braw", w + "/c/clip.BRAW", 10, 20)},
         result,
         named("sidecar of output_file", clipSidecar) + " names input " +
             named("sidecar of input_file", clipSidecar)},
        {"the trimmed clip's RMD on the clip's",
         {{"c/A001_C001_0101XY_002.R3D", kR3DClipFile}, {"c/" + r3dRmd, "<rmd/>"}},
         "",
         {action(w + "/c/A001_C001_0101XY_002.R3D", w + "/c/x.R3D", 10, 20)},
         result,
         named("sidecar of output_file", clipRmd) + " names input " +
             named("sidecar of input_file", clipRmd)},
        {"two trims of one R3D clip into one folder",
         red,
         "",
         {action(w + "/c/" + r3d, w + "/out/x.R3D", 10, 20), action(w + "/c/" + r3d, w + "/out/y.R3D", 0, 5)},
         result,
         named("trimmed clip of output_file", w + "/out/" + r3d) + " names output " +
             named("trimmed clip of output_file", w + "/out/" + r3d)},
    };
    for (const auto& c : cases) {
        writeLayout(w, c.layout);
        fs::create_directories(w + "/out");
        writeActions(c.actions);
        // Covers all of dir, with the action file and the place of the result, so a parked
        // sidecar, a staged file or an early result would each be noticed.
        const std::map<std::string, std::string> before = dmtest::folderTree(dir.path());
        expectOutput(run({path("actions.json"), c.result}, c.folder.empty() ? "" : w + "/" + c.folder), 251,
                     "", "Output " + c.err, c.label);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << c.label;
    }
}

TEST_F(TrimCommand, AFifoGivenAsAClipIsRefusedAtOnce) {
    // The time given is how long the watcher lets a blocked opener wait before releasing it, so
    // that a command stuck on the FIFO still ends and the test can report it.
    dmtest::WatchedFifo braw(path("in/clip.braw"), std::chrono::seconds(5));
    dmtest::WatchedFifo red(path("in/" + kR3DClip), std::chrono::seconds(5));
    expectOutput(runActions({action(braw.path(), path("out/a.braw"), 0, 5),
                             action(red.path(), path("out/b.R3D"), 0, 5)}),
                 0, "", "", "FIFO clips");
    EXPECT_FALSE(braw.released()) << "the command blocked on the BRAW FIFO";
    EXPECT_FALSE(red.released()) << "the command blocked on the R3D FIFO";
    // Both formats give the same reason, but only the BRAW action repeats its output as the final
    // path. No progress lines appear at all, unlike for a range that does not fit the clip.
    EXPECT_EQ(result(), resultFile({resultObject(braw.path(), path("out/a.braw"), false,
                                                 "Input file is not a regular file : " + braw.path(),
                                                 path("out/a.braw")),
                                    resultObject(red.path(), path("out/b.R3D"), false,
                                                 "Input file is not a regular file : " + red.path(), "")}));
    // Nothing may be left in the folder, hidden staging names included, which folderEntries would
    // show.
    EXPECT_EQ(dmtest::folderEntries(path("out")), std::vector<std::string>{});
}

// Killed as the first file of its set would take an output name, a run has written the whole set of trimmed
// clip and sidecar, and left none of it under an output name; the same command then trims, and the inputs
// never change.
TEST_F(TrimCommand, AKilledTrimLeavesNoClipWithoutItsSidecarAndTheSameCommandTrims) {
    const struct {
        std::string label;
        TrimLayout in;
        std::string input;
        std::string output;
        TrimLayout out;
    } cases[] = {
        {"BRAW",
         {{"clip.braw", kBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}},
         "clip.braw",
         "t.braw",
         {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}},
        {"R3D",
         {{kR3DClip, kR3DClipFile}, {"A001_C001_0101XY.RMD", "<rmd/>"}},
         kR3DClip,
         "x.R3D",
         {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}},
    };
    for (const auto& c : cases) {
        writeLayout(path("in"), c.in);
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(path("in"));
        writeActions({action(path("in/" + c.input), path("out/" + c.output), 10, 20)});
        // Taken from the names the files finally get and not from the action's output: for R3D the
        // action says x.R3D, and a filter on that name would not catch the real rename.
        std::vector<std::string> outputs;
        for (const auto& file : c.out)
            outputs.push_back(path("out/" + file.first));
        const dmtest::ProcessOutput killed =
            dmtest::runTraced(killedAsAFileTakesOneOf(outputs), DM_DESKTOP_EXE,
                              {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
        // Without this check a run that simply succeeded would go on to the checks below and fail
        // there with a less clear message.
        ASSERT_EQ(killed.signal, SIGKILL) << c.label << ": the run never put a file under an output name";
        const TrimLayout left = layoutOf(path("out"));
        // The names left behind are relative to out, so a file inside a staging folder also starts
        // with a dot here.
        for (const auto& file : left)
            EXPECT_EQ(file.first.front(), '.') << c.label << ": " << file.first << " under an output name";
        for (const auto& [name, content] : c.out) {
            // The init capture gives the lambda a plain reference, because not all compilers allow
            // a structured binding to be captured by its name. Matching by content is needed since
            // the staged names are not known to the test.
            const auto written = [&content = content](const auto& file) { return file.second == content; };
            EXPECT_EQ(std::count_if(left.begin(), left.end(), written), 1)
                << c.label << ": " << name << " was not written before the first output took its name";
        }

        // Runs over the leftovers of the killed run, with the same arguments and nothing cleaned
        // up in between. The exact layouts below then show that those leftovers are gone too.
        const dmtest::ProcessOutput again = run({path("actions.json"), path("result.json")});
        EXPECT_EQ(again.exitCode, 0) << c.label;
        EXPECT_EQ(again.err, "") << c.label;
        EXPECT_NE(result().find("\"success\": true"), std::string::npos) << c.label << result();
        EXPECT_EQ(layoutOf(path("out")), c.out) << c.label;
        EXPECT_EQ(layoutOf(path("in")), inputs) << c.label;
    }
}

// A run killed as it puts the sidecar in place, the trimmed clip already there, leaves its journal: the
// next run takes that clip out again, puts the sidecar back and trims.
TEST_F(TrimCommand, ASetKilledHalfInPlaceIsTakenOutByTheNextRun) {
    writeLayout(path("in"), {{"clip.braw", kBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}});
    writeLayout(path("out"), {});
    const TrimLayout inputs = layoutOf(path("in"));
    writeActions({action(path("in/clip.braw"), path("out/t.braw"), 10, 20)});
    // The filter names only the sidecar, so the rename of the clip, which comes first, goes
    // through and the run dies on the next one. This depends on the clip taking its name before
    // the sidecar and on renameat2 being the call used.
    dmtest::runTraced(
        {"-P", path("out/t.sidecar"), "-e", "trace=renameat2", "-e", "inject=renameat2:signal=SIGKILL"},
        DM_DESKTOP_EXE, {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
    const TrimLayout killed = layoutOf(path("out"));
    // These three checks pin down the state the next run has to deal with: the clip in place, no
    // sidecar, and exactly one journal.
    ASSERT_EQ(killed.count("t.braw"), 1u);
    ASSERT_EQ(killed.count("t.sidecar"), 0u);
    ASSERT_EQ(std::count_if(killed.begin(), killed.end(),
                            [](const auto& file) { return file.first.rfind(".qvpublish-", 0) == 0; }),
              1);

    // Without the journal the next run would find t.braw in its way and fail with "Output Filepath
    // already exists". Full progress shows that it really trims again.
    expectOutput(run({path("actions.json"), path("result.json")}), 0,
                 fileProgressLine(0, "20") + fileProgressLine(0, "50") + fileProgressLine(0, "70") +
                     fileProgressLine(0, "100") + fileProgressLine(0, "100"),
                 "", "the next run");
    EXPECT_EQ(layoutOf(path("out")),
              (TrimLayout{{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}));
    EXPECT_EQ(layoutOf(path("in")), inputs);
}

// A run killed as it puts the sidecar in place leaves a journal naming the clip it put there. The next trim
// into that folder takes out only the very file that run put there, and only by a journal of its own user:
// the user's own t.braw, made since on the inode the clip had, stays, and so does the clip itself when
// another user owns the journal (one planted to name a file of ours); both byte for byte.
TEST_F(TrimCommand, AJournalTakesOutOnlyTheVeryFileItsRunPutThereAndOnlyForItsUser) {
    // The order matters where the test has no root rights: the first case needs none and is
    // complete before the second one skips the test.
    enum class Since { AFileOfTheUserOnTheSameInode, AJournalOfAnotherUser };
    for (const Since since : {Since::AFileOfTheUserOnTheSameInode, Since::AJournalOfAnotherUser}) {
        const std::string label =
            since == Since::AFileOfTheUserOnTheSameInode ? "same inode" : "another user";
        // The clip other.braw has no sidecar, so the next trim puts only o.braw into the folder.
        // What else is found there afterwards comes from the first run or from the user.
        writeLayout(path("in"), {{"clip.braw", kBrawClipFile},
                                 {"clip.sidecar", "TC 01:00:00:00\n"},
                                 {"other.braw", kBrawClipFile}});
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(path("in"));
        writeActions({action(path("in/clip.braw"), path("out/t.braw"), 10, 20)});
        dmtest::runTraced(
            {"-P", path("out/t.sidecar"), "-e", "trace=renameat2", "-e", "inject=renameat2:signal=SIGKILL"},
            DM_DESKTOP_EXE, {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
        std::string journal;
        // The name contains parts the test cannot predict, so it is found by its prefix. If
        // nothing matches, journal stays empty and the assertion below stops the test.
        for (const std::string& name : dmtest::folderEntries(path("out")))
            journal = name.rfind(".qvpublish-", 0) == 0 ? name : journal;
        ASSERT_FALSE(journal.empty()) << label;
        ASSERT_TRUE(fs::exists(path("out/t.braw"))) << label;
        if (since == Since::AFileOfTheUserOnTheSameInode) {
            // The journal still names t.braw with a matching device and inode, so these two
            // numbers alone cannot tell the user's file from the clip that the killed run put
            // there.
            replaceOnTheSameInode(path("out/t.braw"), "the user's own clip\n", path("out/" + journal));
        } else if (chown(path("out/" + journal).c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "only a privileged test can give a journal to another user";
        }
        // Read after the change above: the user's text in the first case, the trimmed clip in the
        // second. Either way it has to be the same after the next run.
        const std::string kept = layoutOf(path("out"))["t.braw"];
        const std::string journalText = dmtest::readFile(path("out/" + journal));

        const dmtest::ProcessOutput next =
            runActions({action(path("in/other.braw"), path("out/o.braw"), 0, 10)});
        EXPECT_EQ(next.exitCode, 0) << label;
        EXPECT_EQ(next.err, "") << label;
        EXPECT_EQ(layoutOf(path("out"))["t.braw"], kept) << label;
        EXPECT_EQ(layoutOf(path("out"))["o.braw"], kTrimmedClip) << label;
        // In the first case the run uses up its own journal; in the second the foreign one stays.
        // The journal goes to the front because its name starts with a dot, which sorts before the
        // letters.
        std::vector<std::string> left = {"o.braw", "t.braw"};
        if (since == Since::AJournalOfAnotherUser) {
            EXPECT_EQ(layoutOf(path("out"))[journal], journalText) << label;
            left.insert(left.begin(), journal);
        }
        EXPECT_EQ(dmtest::folderEntries(path("out")), left) << label;
        EXPECT_EQ(layoutOf(path("in")), inputs) << label;
    }
}

// A run killed while it probes whether a folder takes new files (here by the file size limit, at the
// probe's one write, in the folder of the clips and of the result) leaves its probe: the next run, whose
// result goes elsewhere, removes it from beside the clips and trims.
TEST_F(TrimCommand, AProbeOfAKilledRunIsRemovedByTheNextRun) {
    writeLayout(path("in"), {{"clip.braw", kBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}});
    const TrimLayout inputs = layoutOf(path("in"));
    writeActions({action(path("in/clip.braw"), path("out/t.braw"), 10, 20)});
    // A file size limit of 0 makes the first write to a file end the process with SIGXFSZ. The
    // result is placed in the folder of the clips so that the probe is left there.
    const dmtest::ProcessOutput killed = dmtest::runProcess(
        "/usr/bin/prlimit",
        {"--fsize=0", DM_DESKTOP_EXE, "-tessivane_trim", path("actions.json"), path("in/result.json")},
        home.path());
    ASSERT_EQ(killed.exitCode, -1);
    // The two inputs and one probe. The count shows that the run died after creating its probe and
    // before it parked or wrote anything else.
    ASSERT_EQ(dmtest::folderEntries(path("in")).size(), 3u);

    expectOutput(run({path("actions.json"), path("result.json")}), 0,
                 fileProgressLine(0, "20") + fileProgressLine(0, "50") + fileProgressLine(0, "70") +
                     fileProgressLine(0, "100") + fileProgressLine(0, "100"),
                 "", "the next run");
    EXPECT_EQ(layoutOf(path("in")), inputs);
    EXPECT_EQ(layoutOf(path("out")),
              (TrimLayout{{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}));
}

// What is planted in an output folder reaches nothing beyond it: a link named like a stopped run's
// staging folder goes as a link, and a stopped run's journal naming a file of another folder (with its
// true identity) is ignored; the trim goes on.
TEST_F(TrimCommand, LeftoversPlantedInAnOutputFolderReachNothingBeyondIt) {
    // The id of a process that has ended makes the planted names look like those of a stopped run;
    // with the id of a live process they would have to be left alone.
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string input = dmtest::BrawClipFile().write(path("in/clip.braw"));
    dmtest::writeFile(path("in/clip.sidecar"), "TC 01:00:00:00\n");
    fs::create_directories(path("elsewhere/sub"));
    dmtest::writeFile(path("elsewhere/victim.braw"), "the user's");
    dmtest::writeFile(path("elsewhere/sub/more"), "more");
    struct stat victim {};
    ASSERT_EQ(stat(path("elsewhere/victim.braw").c_str(), &victim), 0);
    const std::string named = path("elsewhere/victim.braw");
    // Follows the journal's form: device, inode and length of the path on one line, then the path
    // itself. All three are true for the victim, so only its place outside the output folder can
    // protect it.
    dmtest::writeFile(path("out/.qvpublish-" + dead + "-0"),
                      std::to_string(victim.st_dev) + " " + std::to_string(victim.st_ino) + " " +
                          std::to_string(named.size()) + "\n" + named + "\n");
    // Clearing a stopped run's staging folder through this link would delete elsewhere/victim.braw
    // and elsewhere/sub. Removing the link itself touches neither.
    fs::create_directory_symlink(path("elsewhere"), path("out/.qvstage-" + dead + "-1"));
    const auto elsewhere = dmtest::folderTree(path("elsewhere"));
    const std::string output = path("out/t.braw");

    expectOutput(runActions({action(input, output, 10, 20)}), 0,
                 fileProgressLine(0, "20") + fileProgressLine(0, "50") + fileProgressLine(0, "70") +
                     fileProgressLine(0, "100") + fileProgressLine(0, "100"),
                 "", "trim");
    EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", output)}));
    EXPECT_EQ(dmtest::folderTree(path("elsewhere")), elsewhere);
    EXPECT_EQ(layoutOf(path("out")),
              (TrimLayout{{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}));
    // Checked as well as the layout because folderEntries also lists folders, which layoutOf
    // leaves out; an empty staging folder would otherwise go unnoticed.
    EXPECT_EQ(dmtest::folderEntries(path("out")), (std::vector<std::string>{"t.braw", "t.sidecar"}));
}

// SIGTERM, SIGINT or SIGHUP while a trim writes its clip puts the sidecar back and removes what was staged
// before the run ends by that signal: the clips and sidecars are as they were at once, and under the
// output names there is nothing, or a complete set when the trim was putting it in place.
TEST_F(TrimCommand, ASignalPutsTheSidecarBackAndRemovesStagedFilesBeforeTheRunEnds) {
    const TrimLayout braw = {{"clip.braw", kSlowBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}};
    const TrimLayout red = {{kR3DClip, kSlowR3DClipFile}, {"A001_C001_0101XY.RMD", "<rmd/>"}};
    // Both formats meet all three signals, since each format runs its own trim and has its own
    // sidecar to put back. The field complete is the layout that may be found if the signal
    // arrives during or after the last step.
    const struct {
        TrimLayout in;
        std::string input;
        std::string output;
        TrimLayout complete;
        int signal;
    } cases[] = {
        {braw, "clip.braw", "t.braw", {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}, SIGTERM},
        {braw, "clip.braw", "t.braw", {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}, SIGINT},
        {braw, "clip.braw", "t.braw", {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}, SIGHUP},
        {red, kR3DClip, "x.R3D", {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}, SIGTERM},
        {red, kR3DClip, "x.R3D", {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}, SIGINT},
        {red, kR3DClip, "x.R3D", {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}, SIGHUP},
    };
    for (const auto& c : cases) {
        const std::string label = c.input + " " + strsignal(c.signal);
        writeLayout(path("in"), c.in);
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(path("in"));
        writeActions({action(path("in/" + c.input), path("out/" + c.output), 10, 20)});
        dmtest::StartedProcess trim(
            DM_DESKTOP_EXE, {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
        // The first hidden name in out is the sign that staging has begun. The loop also ends with
        // the run, so a run that fails early cannot keep the test waiting.
        while (!trim.ended() && !holdsNameStarting(path("out"), ".")) {
        }
        ASSERT_FALSE(trim.ended()) << label << ": the run ended before it staged its clip";
        trim.signal(c.signal);
        const dmtest::ProcessOutput output = trim.wait();

        // The run has to end by the signal itself and not with an exit code, so that a shell or
        // parent process sees that it was interrupted.
        EXPECT_EQ(output.signal, c.signal) << label;
        EXPECT_EQ(output.err, "") << label;
        EXPECT_EQ(layoutOf(path("in")), inputs) << label;
        const TrimLayout published = layoutOf(path("out"));
        // Two outcomes are allowed because the signal can arrive at any point of the trim. A clip
        // without its sidecar, or a sidecar alone, is neither of them.
        EXPECT_TRUE(published.empty() || published == c.complete) << label;
        EXPECT_FALSE(holdsNameStarting(path("out"), ".")) << label;
    }
}

// The panel may go away mid-run: once the first progress line is read, standard output is closed. The run
// goes on without its lines and ends as it would have: the trimmed clip with its sidecar and the result
// written, the clips and sidecars as they were, nothing parked or staged left.
TEST_F(TrimCommand, AClosedStandardOutputEndsNoTrimUncleanly) {
    // The field trimmed is the name the clip really gets. It differs from output for R3D, where
    // x.R3D becomes the input's name, and it is what finalTrimmedFilepath has to show.
    const struct {
        TrimLayout in;
        std::string input;
        std::string output;
        std::string trimmed;
        TrimLayout out;
    } cases[] = {
        {{{"clip.braw", kSlowBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}},
         "clip.braw",
         "t.braw",
         "t.braw",
         {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}},
        {{{kR3DClip, kSlowR3DClipFile}, {"A001_C001_0101XY.RMD", "<rmd/>"}},
         kR3DClip,
         "x.R3D",
         kR3DClip,
         {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}},
    };
    for (const auto& c : cases) {
        writeLayout(path("in"), c.in);
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(path("in"));
        const std::string input = path("in/" + c.input);
        const std::string output = path("out/" + c.output);
        writeActions({action(input, output, 10, 20)});
        // A pipe is needed here because the test has to read the output while the run is going on
        // and then close its end of it.
        dmtest::StartedProcess trim(DM_DESKTOP_EXE,
                                    {"-tessivane_trim", path("actions.json"), path("result.json")},
                                    home.path(), "", dmtest::StartedProcess::Output::Pipe);
        // Waits for the first progress line, so the output is closed while the slow clip is still
        // being trimmed and further lines are to come.
        const std::string first = trim.readLine();
        trim.closeOutput();
        const dmtest::ProcessOutput ended = trim.wait();

        EXPECT_EQ(first.rfind("<<{\"currentFileIndex\": 0,", 0), 0u) << c.input << ": " << first;
        // Writing to a pipe that nobody reads raises SIGPIPE, which ends a process by default.
        // Signal 0 together with exit code 0 shows that the run got past it.
        EXPECT_EQ(ended.signal, 0) << c.input;
        EXPECT_EQ(ended.exitCode, 0) << c.input;
        EXPECT_EQ(ended.err, "") << c.input;
        EXPECT_EQ(result(), resultFile({resultObject(input, output, true, "", path("out/" + c.trimmed))}))
            << c.input;
        EXPECT_EQ(layoutOf(path("in")), inputs) << c.input;
        EXPECT_EQ(layoutOf(path("out")), c.out) << c.input;
        // The folder dir itself is included because the result is written there and could leave a
        // staged file of its own.
        for (const std::string& folder : {path("in"), path("out"), dir.path()})
            EXPECT_FALSE(holdsNameStarting(folder, ".")) << c.input << " " << folder;
    }
}

// A sidecar that a killed trim left parked is put back by the next command that touches a clip of its
// folder, before anything else; when a new sidecar has taken its name it stays parked, said on standard
// error, and is never replaced.
TEST_F(TrimCommand, ASidecarLeftParkedByAKilledTrimIsNeverLostAndGoesBackFirst) {
    enum class Next { TrimWithANewSidecar, ShowMetadata, TrimAnotherClip };
    // Three ways to go on after the kill: the same trim with a new sidecar in the way, a command
    // that only reads, and a trim of another clip in the same folder. The last two have to restore
    // the folder completely.
    for (const Next next : {Next::TrimWithANewSidecar, Next::ShowMetadata, Next::TrimAnotherClip}) {
        const std::string label = std::to_string(static_cast<int>(next));
        writeLayout(path("in"), {{"clip.braw", kSlowBrawClipFile},
                                 {"clip.sidecar", "TC 01:00:00:00\n"},
                                 {"other.braw", kBrawClipFile}});
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(path("in"));
        writeActions({action(path("in/clip.braw"), path("out/t.braw"), 10, 20)});
        // The sidecar leaving its name is the sign that it has been parked. The clip is a slow one
        // so that the kill falls before the sidecar is put back.
        ASSERT_TRUE(killTrimWhen([this] { return !fs::exists(path("in/clip.sidecar")); })) << label;

        dmtest::ProcessOutput output;
        if (next == Next::TrimWithANewSidecar) {
            dmtest::writeFile(path("in/clip.sidecar"), "made after the kill\n");
            output = run({path("actions.json"), path("result.json")});
        } else if (next == Next::ShowMetadata) {
            dmtest::writeFile(path("list.txt"), path("in/clip.braw") + "\n");
            output = dmtest::runProcess(
                DM_DESKTOP_EXE, {"-show_metadata", path("list.txt"), path("infos.json")}, home.path());
        } else {
            output = runActions({action(path("in/other.braw"), path("out/o.braw"), 0, 10)});
        }
        EXPECT_EQ(output.exitCode, 0) << label;
        if (next != Next::TrimWithANewSidecar) {
            EXPECT_EQ(output.err, "") << label;
            EXPECT_EQ(layoutOf(path("in")), inputs) << label;
            continue;
        }
        // Only this text is searched for, since the full message contains a parked name the test
        // does not know. The exit code is still 0: the warning does not fail the run.
        EXPECT_NE(output.err.find("File left parked by an interrupted run cannot go back"), std::string::npos)
            << output.err;
        TrimLayout left = layoutOf(path("in"));
        EXPECT_EQ(left["clip.sidecar"], "made after the kill\n");
        // Counted by content because the parked name carries the id of the killed process. Exactly
        // one means the old sidecar was neither lost nor copied.
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const auto& file) { return file.second == "TC 01:00:00:00\n"; }),
                  1);
    }
}

TEST_F(TrimCommand, ClipsWhosePathIsNotUtf8AreTrimmedLikeAnyOther) {
    // "café" in Latin-1: a path is bytes, not always UTF-8; the result shows such a byte as U+FFFD.
    const std::string folder = path("caf\xE9");
    // The single byte E9 is shown as EF BF BD. The real folder name is used to open files and this
    // one to compare with the result; mixing them up would point to a folder that does not exist.
    const std::string shown = path("caf\xEF\xBF\xBD");
    fs::create_directories(folder + "/out");
    const std::string braw = dmtest::BrawClipFile().write(folder + "/clip.braw");
    dmtest::writeFile(folder + "/clip.sidecar", "{\"timecode\": \"01:00:00:00\"}\n");
    const std::string r3d = dmtest::R3DClipFile().write(folder + "/" + kR3DClip);
    const std::map<std::string, std::string> before = dmtest::folderTree(folder);
    const dmtest::ProcessOutput output = runActions(
        {action(braw, folder + "/out/clip.braw", 10, 12), action(r3d, folder + "/out/" + kR3DClip, 10, 12)});
    std::string progress;
    // Two clips of two frames make four in all, and progress is in whole frames. For the BRAW clip
    // 20 percent of two frames is 0.4, counted as 0; 50 and 70 percent both count as one frame, 25
    // percent; then come 50 and 50. The R3D clip adds 75, 100 and 100.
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
    // Removes the files below out but keeps the entry for the folder itself, which is also in the
    // snapshot taken before the run.
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("out/"); });
    EXPECT_EQ(after, before);
}

// After a crash a rename can survive while the data it names does not: each trimmed clip, its sidecar and
// the result reach the disk before their names, and their names before the run ends.
TEST_F(TrimCommand, OutputsReachTheDiskBeforeTheirNames) {
    writeLayout(path("in"), {{"clip.braw", kBrawClipFile},
                             {"clip.sidecar", "TC 01:00:00:00\n"},
                             {kR3DClip, kR3DClipFile},
                             {"A001_C001_0101XY.RMD", "<rmd/>"}});
    writeActions({action(path("in/clip.braw"), path("out/t.braw"), 10, 20),
                  action(path("in/" + kR3DClip), path("out/x.R3D"), 10, 20)});
    std::string trace;
    // The trace records the calls that write, sync and rename, in order. The exit code is asserted
    // first, since the trace of a failed run would say nothing about the order.
    const dmtest::ProcessOutput output = dmtest::runTraced(
        dmtest::publishingCalls(), DM_DESKTOP_EXE,
        {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path(), &trace);
    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(layoutOf(path("out")), (TrimLayout{{"t.braw", kTrimmedClip},
                                                 {"t.sidecar", "TC 01:00:00:10\n"},
                                                 {kR3DClip, kTrimmedClip},
                                                 {"A001_C001_0101XY.RMD", "<rmd/>"}}));
    // The list holds the final names, with the R3D clip under the input's name. The call returns
    // those that were not synced as required, so an empty list is the pass.
    EXPECT_EQ(dmtest::unsyncedPublications(trace, {path("out/t.braw"), path("out/t.sidecar"),
                                                   path("out/" + kR3DClip), path("out/A001_C001_0101XY.RMD"),
                                                   path("result.json")}),
              std::vector<std::string>{});
}

// A sidecar that is no regular file, whose parked name would be too long, or that a run which still runs
// has parked fails the action at once: no clip is trimmed without the sidecar it has, and nothing in the
// folders changes.
TEST_F(TrimCommand, SidecarsThatCannotBeParkedFailTheActionAndChangeNothing) {
    const std::string w = path("w");
    const std::string r3d = "A001_C001_0101XY_001.R3D";
    // With .sidecar the name has 248 characters, below the usual limit of 255. Parking puts
    // .dmpark-, a process id and a dash in front, at least 10 more, which makes 258 or more. The
    // clip itself can be created and only the parked name is too long.
    const std::string longName = std::string(240, 'n');
    // The test's own process runs for as long as the test does, so a file parked under its id
    // counts as held by a live run and must not be put back.
    const std::string live = std::to_string(getpid());
    // The field fifo names a file to create as a FIFO after the layout is written, because a
    // layout can hold only regular files. The message for the long name is cut at kMessageSize,
    // since it would not fit whole.
    const struct {
        std::string label;
        TrimLayout before;
        std::string fifo;
        std::string input;
        std::string output;
        std::string details;
        std::string finalPath;
    } cases[] = {
        {"an RMD that is a FIFO",
         {{"c/" + r3d, kR3DClipFile}},
         "c/A001_C001_0101XY.RMD",
         "c/" + r3d,
         "out/x.R3D",
         "RMD File is not a regular file : " + w + "/c/A001_C001_0101XY.RMD",
         ""},
        {"a sidecar that is a FIFO",
         {{"c/clip.braw", kBrawClipFile}},
         "c/clip.sidecar",
         "c/clip.braw",
         "out/t.braw",
         "Sidecar File is not a regular file : " + w + "/c/clip.sidecar",
         w + "/out/t.braw"},
        {"a sidecar whose parked name would be too long",
         {{"c/" + longName + ".braw", kBrawClipFile}, {"c/" + longName + ".sidecar", "TC 01:00:00:00\n"}},
         "",
         "c/" + longName + ".braw",
         "out/t.braw",
         ("Impossible to move Sidecar File before Trimming BRAW file - File name too long to be parked : " +
          w + "/c/" + longName + ".sidecar")
             .substr(0, QvResult::kMessageSize),
         w + "/out/t.braw"},
        {"a sidecar parked by a run that still runs",
         {{"c/clip.braw", kBrawClipFile}, {"c/.dmpark-" + live + "-clip.sidecar", "TC 01:00:00:00\n"}},
         "",
         "c/clip.braw",
         "out/t.braw",
         "Sidecar File is parked by a run that still runs : " + w + "/c/.dmpark-" + live + "-clip.sidecar",
         w + "/out/t.braw"},
        {"an RMD parked by a run that still runs",
         {{"c/" + r3d, kR3DClipFile}, {"c/.dmpark-" + live + "-A001_C001_0101XY.RMD", "<rmd/>"}},
         "",
         "c/" + r3d,
         "out/x.R3D",
         "RMD File is parked by a run that still runs : " + w + "/c/.dmpark-" + live +
             "-A001_C001_0101XY.RMD",
         ""},
    };
    for (const auto& c : cases) {
        writeLayout(w, c.before);
        fs::create_directories(w + "/out");
        if (!c.fifo.empty()) {
            ASSERT_EQ(mkfifo((w + "/" + c.fifo).c_str(), 0644), 0) << c.label;
        }
        // Taken after the FIFO is made, so that the FIFO belongs to what must stay unchanged.
        const TrimLayout before = layoutOf(w);
        writeActions({action(w + "/" + c.input, w + "/" + c.output, 10, 20)});
        dmtest::StartedProcess trim(
            DM_DESKTOP_EXE, {"-tessivane_trim", path("actions.json"), path("result.json")}, home.path());
        // Opening a FIFO can block without end, so the run gets 20 seconds. After a timeout the
        // case is left at once, because wait() would then block the test as well.
        if (!trim.endsWithin(std::chrono::seconds(20))) {
            ADD_FAILURE() << c.label << ": the command blocked";
            continue;
        }
        expectOutput(trim.wait(), 0, "", "", c.label);
        EXPECT_EQ(result(), resultFile({resultObject(w + "/" + c.input, w + "/" + c.output, false, c.details,
                                                     c.finalPath)}))
            << c.label;
        EXPECT_EQ(layoutOf(w), before) << c.label;
    }
}

// Two runs trimming clips that share a sidecar take turns, whatever names the clips go by: the second
// waits until the first has put the sidecar back, and each trimmed clip gets it.
TEST_F(TrimCommand, TwoRunsOnOneSidecarTakeTurnsAndBothTrimmedClipsGetIt) {
    const std::string w = path("w");
    const struct {
        std::string label;
        TrimLayout in;
        std::string first;
        std::string second;
        // Both trimmed clips are expected under the same names, also for segment _002, whose
        // trimmed clip is called _001 here. The two runs therefore write into separate folders,
        // out1 and out2.
        TrimLayout out;
    } cases[] = {
        {"the same BRAW clip, once through a link to its folder",
         {{"in/clip.braw", kSlowBrawClipFile}, {"in/clip.sidecar", "TC 01:00:00:00\n"}},
         "in/clip.braw",
         "link/clip.braw",
         {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}},
        {"two segments of one R3D clip",
         {{"in/A001_C001_0101XY_001.R3D", kSlowR3DClipFile},
          {"in/A001_C001_0101XY_002.R3D", kSlowR3DClipFile},
          {"in/A001_C001_0101XY.RMD", "<rmd/>"}},
         "in/A001_C001_0101XY_001.R3D",
         "in/A001_C001_0101XY_002.R3D",
         {{"A001_C001_0101XY_001.R3D", kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}},
    };
    for (const auto& c : cases) {
        writeLayout(w, c.in);
        // The link gives one folder two paths, so runs that compared the clips' paths as text
        // would not notice that they share a sidecar.
        fs::create_directory_symlink(w + "/in", w + "/link");
        const TrimLayout inputs = layoutOf(w);
        const std::string extension = fs::path(c.first).extension().string();
        dmtest::writeFile(path("first.json"),
                          "[" + action(w + "/" + c.first, w + "/out1/t" + extension, 10, 20) + "]");
        dmtest::writeFile(path("second.json"),
                          "[" + action(w + "/" + c.second, w + "/out2/t" + extension, 10, 20) + "]");
        fs::create_directories(w + "/out1");
        fs::create_directories(w + "/out2");

        dmtest::StartedProcess first(
            DM_DESKTOP_EXE, {"-tessivane_trim", path("first.json"), path("first_result.json")}, home.path());
        // Waits for the parked name, so the second run surely starts while the sidecar is away.
        // Started earlier, it might take its turn first and the test would show nothing.
        while (!first.ended() && !holdsNameStarting(w + "/in", ".dmpark-")) {
        }
        ASSERT_FALSE(first.ended()) << c.label << ": the first run ended before it parked the sidecar";
        const dmtest::ProcessOutput second = run({path("second.json"), path("second_result.json")});
        const dmtest::ProcessOutput firstOutput = first.wait();

        EXPECT_EQ(firstOutput.exitCode, 0) << c.label;
        EXPECT_EQ(second.exitCode, 0) << c.label;
        EXPECT_EQ(firstOutput.err + second.err, "") << c.label;
        for (const char* name : {"first_result.json", "second_result.json"}) {
            EXPECT_NE(dmtest::readFile(path(name)).find("\"success\": true"), std::string::npos)
                << c.label << " " << name;
        }
        EXPECT_EQ(layoutOf(w + "/out1"), c.out) << c.label;
        EXPECT_EQ(layoutOf(w + "/out2"), c.out) << c.label;
        // The output folders go before the last comparison because inputs was taken when they did
        // not exist yet. What is left has to be the clips, the sidecar and the link.
        fs::remove_all(w + "/out1");
        fs::remove_all(w + "/out2");
        EXPECT_EQ(layoutOf(w), inputs) << c.label;
    }
}

// A clip's folder that may be written but not read (mode 0300) cannot be opened to be locked: two runs
// trimming one clip there take turns on the clip itself, and each trimmed clip gets the sidecar. Clips that
// share a sidecar there do not wait for each other: a run that finds the sidecar missing, parked by the
// other, cannot look for it and refuses its action before anything moves. The clips and sidecars end as
// they were; no trimmed clip is ever without its sidecar.
TEST_F(TrimCommand, TwoRunsInAFolderThatCannotBeReadNeverPublishAClipWithoutItsSidecar) {
    const std::string w = path("w");
    // Slower than the slow clips: the first run still trims once the second has started.
    const dmtest::TempDir scratch;
    // These are the clips' bytes and not one of the named kinds, so writeLayout writes them as
    // they are and layoutOf shows them unchanged on both sides of the comparison.
    const std::string braw =
        dmtest::readFile(dmtest::BrawClipFile().set("/trimStepMs", "150").write(scratch.file("clip.braw")));
    const std::string red =
        dmtest::readFile(dmtest::R3DClipFile().set("/trimFrameMs", "80").write(scratch.file(kR3DClip)));
    const struct {
        std::string label;
        TrimLayout in;
        std::string first;
        std::string second;
        std::string sidecar;
        std::string trimmed;
        TrimLayout out;
        // The second run's refusal when it finds the sidecar parked; empty when it waits its turn.
        std::string refusal;
    } cases[] = {
        {"the same BRAW clip",
         {{"clip.braw", braw}, {"clip.sidecar", "TC 01:00:00:00\n"}},
         "clip.braw",
         "clip.braw",
         "clip.sidecar",
         "t.braw",
         {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}},
         ""},
        {"two segments of one R3D clip",
         {{"A001_C001_0101XY_001.R3D", red},
          {"A001_C001_0101XY_002.R3D", red},
          {"A001_C001_0101XY.RMD", "<rmd/>"}},
         "A001_C001_0101XY_001.R3D",
         "A001_C001_0101XY_002.R3D",
         "A001_C001_0101XY.RMD",
         "A001_C001_0101XY_001.R3D",
         {{"A001_C001_0101XY_001.R3D", kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}},
         "Impossible to look for a parked RMD File - Permission denied : " + w + "/in"},
    };
    for (const auto& c : cases) {
        writeLayout(w + "/in", c.in);
        const TrimLayout inputs = layoutOf(w + "/in");
        const std::string extension = fs::path(c.first).extension().string();
        const std::string outputs[] = {w + "/out1/t" + extension, w + "/out2/t" + extension};
        // The action files lie inside w so that they are handed to the ordinary user together with
        // the clips, and the results can be written beside them.
        dmtest::writeFile(w + "/first.json", "[" + action(w + "/in/" + c.first, outputs[0], 10, 20) + "]");
        dmtest::writeFile(w + "/second.json", "[" + action(w + "/in/" + c.second, outputs[1], 10, 20) + "]");
        fs::create_directories(w + "/out1");
        fs::create_directories(w + "/out2");
        giveToOrdinaryUser(w, {dir.path(), panel.root()});
        giveToOrdinaryUser(home.path(), {});
        // Done last: once read permission is gone, not even the test can list the folder if it
        // runs without root. Writing and entering stay possible, so clips can be opened by name
        // and a sidecar can still be renamed.
        fs::permissions(w + "/in", fs::perms::owner_write | fs::perms::owner_exec);

        const auto [program, firstArgs] =
            asOrdinaryUser({"-tessivane_trim", w + "/first.json", w + "/first_result.json"});
        dmtest::StartedProcess first(program, firstArgs, home.path());
        // Asks for the sidecar by its full name, which works without read permission. Looking for
        // a .dmpark- name would need to list the folder and would find nothing.
        while (!first.ended() && fs::exists(w + "/in/" + c.sidecar)) {
        }
        ASSERT_FALSE(first.ended()) << c.label << ": the first run ended before it parked the sidecar";
        const auto secondArgs =
            asOrdinaryUser({"-tessivane_trim", w + "/second.json", w + "/second_result.json"}).second;
        const dmtest::ProcessOutput second = dmtest::runProcess(program, secondArgs, home.path());
        const dmtest::ProcessOutput firstOutput = first.wait();
        // Given back before the layouts are compared and the folder is removed, since both have to
        // list it.
        fs::permissions(w + "/in", fs::perms::owner_all);

        for (const dmtest::ProcessOutput& run : {firstOutput, second}) {
            EXPECT_EQ(run.exitCode, 0) << c.label;
            EXPECT_EQ(run.err, "") << c.label;
        }
        EXPECT_EQ(
            dmtest::readFile(w + "/first_result.json"),
            resultFile({resultObject(w + "/in/" + c.first, outputs[0], true, "", w + "/out1/" + c.trimmed)}))
            << c.label;
        EXPECT_EQ(layoutOf(w + "/out1"), c.out) << c.label;
        const std::string secondResult = dmtest::readFile(w + "/second_result.json");
        // In the R3D case either outcome is right. If the first run has already put the RMD back
        // when the second looks, the second trims; otherwise it refuses. The BRAW case has an
        // empty refusal, so there only success is accepted.
        if (c.refusal.empty() || secondResult.find("\"success\": true") != std::string::npos) {
            EXPECT_EQ(secondResult, resultFile({resultObject(w + "/in/" + c.second, outputs[1], true, "",
                                                             w + "/out2/" + c.trimmed)}))
                << c.label;
            EXPECT_EQ(layoutOf(w + "/out2"), c.out) << c.label;
        } else {
            EXPECT_EQ(secondResult,
                      resultFile({resultObject(w + "/in/" + c.second, outputs[1], false, c.refusal, "")}))
                << c.label;
            // A refused action must leave nothing behind, above all no clip without its RMD.
            EXPECT_EQ(layoutOf(w + "/out2"), TrimLayout{}) << c.label;
        }
        EXPECT_EQ(layoutOf(w + "/in"), inputs) << c.label;
        for (const char* folder : {"/in", "/out1", "/out2"})
            EXPECT_FALSE(holdsNameStarting(w + folder, ".")) << c.label << " " << folder;
        // The next case only empties w/in, so the outputs and results of this one have to go here.
        fs::remove_all(w);
    }
}

// Where a clip's folder cannot be read, a sidecar parked there cannot be seen and the folder cannot be
// locked: an action whose sidecar is missing (here one that a killed run left parked), or whose clip
// cannot be locked either, fails with the reason before anything moves.
TEST_F(TrimCommand, AFolderThatCannotBeReadRefusesWhatItCannotCheck) {
    const std::string w = path("w");
    // Named after an ended process, so in a readable folder this sidecar would simply be put back.
    // Here the run cannot see it and must not trim as if the clip had none.
    const std::string parked = ".dmpark-" + std::to_string(dmtest::endedProcessId()) + "-clip.sidecar";
    const struct {
        std::string label;
        TrimLayout in;
        fs::perms clipMode;
        std::string details;
    } cases[] = {
        {"a sidecar left parked by a killed run",
         {{"clip.braw", kBrawClipFile}, {parked, "TC 01:00:00:00\n"}},
         fs::perms::owner_read | fs::perms::owner_write,
         "Impossible to look for a parked Sidecar File - Permission denied : " + w + "/in"},
        {"a clip that cannot be read",
         {{"clip.braw", kBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}},
         fs::perms::owner_write,
         "Impossible to lock the clip - Permission denied : " + w + "/in/clip.braw"},
    };
    for (const auto& c : cases) {
        writeLayout(w + "/in", c.in);
        fs::create_directories(w + "/out");
        // Taken while the folder is still readable. In the first row it holds the parked file,
        // which therefore has to stay parked.
        const TrimLayout inputs = layoutOf(w + "/in");
        const std::string input = w + "/in/clip.braw";
        const std::string output = w + "/out/t.braw";
        dmtest::writeFile(w + "/actions.json", "[" + action(input, output, 10, 20) + "]");
        giveToOrdinaryUser(w, {dir.path(), panel.root()});
        giveToOrdinaryUser(home.path(), {});
        // In the second row the owner may write the clip but not read it, so opening it to lock it
        // fails. The folder cannot be locked either, and no way is left to take turns with another
        // run.
        fs::permissions(input, c.clipMode);
        fs::permissions(w + "/in", fs::perms::owner_write | fs::perms::owner_exec);

        const auto [program, args] =
            asOrdinaryUser({"-tessivane_trim", w + "/actions.json", w + "/result.json"});
        const dmtest::ProcessOutput refused = dmtest::runProcess(program, args, home.path());
        fs::permissions(w + "/in", fs::perms::owner_all);
        fs::permissions(input, fs::perms::owner_read | fs::perms::owner_write);

        // The refusal belongs to the action: the run ends with 0, prints no progress and gives the
        // reason only in the result.
        expectOutput(refused, 0, "", "", c.label);
        EXPECT_EQ(dmtest::readFile(w + "/result.json"),
                  resultFile({resultObject(input, output, false, c.details, output)}))
            << c.label;
        EXPECT_EQ(layoutOf(w + "/in"), inputs) << c.label;
        EXPECT_EQ(dmtest::folderEntries(w + "/out"), std::vector<std::string>{}) << c.label;
        fs::remove_all(w);
    }
}

// A BRAW trim into a folder that cannot take the clip says what stands in the way: found before anything
// is parked when the folder is missing, read-only or full, or after the job when it fills up meanwhile.
// The clip, its sidecar and the output folder are as they were.
TEST_F(TrimCommand, ABrawTrimIntoAFolderThatCannotTakeItSaysWhy) {
    const std::string w = path("w");
    const std::string out = w + "/out";
    const std::string cannot = "Impossible to write the trimmed BRAW Clip - ";
    std::string progress;
    for (const char* percent : {"20", "50", "70", "100", "100"})
        progress += fileProgressLine(0, percent);
    // In the first three rows progress is empty because the check comes before the job. In the
    // last one the fault begins when a .dmpark- name appears in the clip's folder, so all the
    // steps are printed and the reason follows the job's own result code.
    const struct {
        std::string label;
        dmtest::FaultyFolders faults;
        std::string output;
        std::string progress;
        std::string details;
    } cases[] = {
        {"missing",
         {},
         out + "/missing/t.braw",
         "",
         cannot + "No such file or directory : " + out + "/missing"},
        {"read-only", dmtest::FaultyFolders().readOnly(out), out + "/t.braw", "",
         cannot + "Read-only file system : " + out},
        {"full", dmtest::FaultyFolders().full(out), out + "/t.braw", "",
         cannot + "No space left on device : " + out},
        {"full once the sidecar is parked", dmtest::FaultyFolders().full(out, w + "/in/.dmpark-"),
         out + "/t.braw", progress,
         "Error - Final Result Code is : -2147483640 - -2147483640 - " + cannot +
             "No space left on device : " + out},
    };
    for (const auto& c : cases) {
        // Skipping ends the whole test. The row for the absent folder comes first and needs no
        // mount, so it has been checked by then even where the others cannot run.
        if (c.label != "missing" && !dmtest::FaultyFolders::available())
            GTEST_SKIP() << "no mount namespace for a read-only or full folder";
        // The clip is a slow one, which leaves time for the fault to take effect between the
        // parking of the sidecar and the writing of the output.
        writeLayout(w, {{"in/clip.braw", kSlowBrawClipFile}, {"in/clip.sidecar", "TC 01:00:00:00\n"}});
        fs::create_directories(out);
        const TrimLayout before = layoutOf(w);
        const std::string input = w + "/in/clip.braw";
        writeActions({action(input, c.output, 10, 20)});
        expectOutput(c.faults.run(DM_DESKTOP_EXE,
                                  {"-tessivane_trim", path("actions.json"), path("result.json")},
                                  home.path()),
                     0, c.progress, "", c.label);
        EXPECT_EQ(result(), resultFile({resultObject(input, c.output, false, c.details, c.output)}))
            << c.label;
        EXPECT_EQ(layoutOf(w), before) << c.label;
    }
}

// A sidecar that cannot go back once trimmed (its folder turned read-only) fails the action with the
// reason, on standard error too; it stays parked, and the next command that lists the clip puts it back.
TEST_F(TrimCommand, ASidecarThatCannotGoBackFailsTheAction) {
    if (!dmtest::FaultyFolders::available())
        GTEST_SKIP() << "no mount namespace for a folder turning read-only";
    const std::string in = path("in");
    // The field kind is the word used in the messages, which are otherwise the same for both
    // formats. The field finalPath is the clip's real name, which for R3D differs from output.
    const struct {
        std::string kind;
        TrimLayout clip;
        std::string input;
        std::string sidecar;
        std::string output;
        std::string finalPath;
        TrimLayout trimmed;
    } cases[] = {
        {"Sidecar",
         {{"clip.braw", kSlowBrawClipFile}, {"clip.sidecar", "TC 01:00:00:00\n"}},
         "clip.braw",
         "clip.sidecar",
         "t.braw",
         "t.braw",
         {{"t.braw", kTrimmedClip}, {"t.sidecar", "TC 01:00:00:10\n"}}},
        {"RMD",
         {{kR3DClip, kSlowR3DClipFile}, {"A001_C001_0101XY.RMD", "<rmd/>"}},
         kR3DClip,
         "A001_C001_0101XY.RMD",
         "x.R3D",
         kR3DClip,
         {{kR3DClip, kTrimmedClip}, {"A001_C001_0101XY.RMD", "<rmd/>"}}},
    };
    for (const auto& c : cases) {
        writeLayout(in, c.clip);
        writeLayout(path("out"), {});
        const TrimLayout inputs = layoutOf(in);
        writeActions({action(in + "/" + c.input, path("out/" + c.output), 10, 20)});
        // The clip's folder turns read-only once a .dmpark- name shows up in it: parking has
        // worked by then, and moving the sidecar back fails.
        const dmtest::ProcessOutput output =
            dmtest::FaultyFolders()
                .readOnly(in, in + "/.dmpark-")
                .run(DM_DESKTOP_EXE, {"-tessivane_trim", path("actions.json"), path("result.json")},
                     home.path());

        TrimLayout left = layoutOf(in);
        const auto parked = std::find_if(left.begin(), left.end(),
                                         [](const auto& file) { return file.first.starts_with(".dmpark-"); });
        // The assertion has to come before parked is used, since the end iterator must not be
        // read.
        ASSERT_NE(parked, left.end()) << c.kind;
        const std::string parkedPath = in + "/" + parked->first;
        const std::string sidecar = in + "/" + c.sidecar;
        EXPECT_EQ(output.exitCode, 0) << c.kind;
        EXPECT_EQ(output.err, "Impossible to move " + c.kind +
                                  " File from temp destination to initial destination : From " + parkedPath +
                                  " to " + sidecar + " - Impossible to move file from " + parkedPath +
                                  " to " + sidecar + " : Read-only file system\n")
            << c.kind;
        // The action counts as failed although the trimmed clip exists, and its final path still
        // names that clip. The result gives the short reason; the parked place is named only on
        // standard error.
        EXPECT_EQ(result(), resultFile({resultObject(in + "/" + c.input, path("out/" + c.output), false,
                                                     "Impossible to move " + c.kind +
                                                         " File back - Read-only file system : " + sidecar,
                                                     path("out/" + c.finalPath))}))
            << c.kind;
        EXPECT_TRUE(parked->first.ends_with("-" + c.sidecar)) << parked->first;
        EXPECT_EQ(layoutOf(path("out")), c.trimmed) << c.kind;
        // Moves the entry back by hand in the map: the rest of the folder must be as before, and
        // the parked content must be the sidecar's. Adding to a std::map leaves its iterators
        // valid, so parked can still be read and then erased.
        left[c.sidecar] = parked->second;
        left.erase(parked);
        EXPECT_EQ(left, inputs) << c.kind;

        // This run goes without the fault, so the folder can be written again. A command that only
        // reads metadata is enough to put the sidecar back under its own name.
        dmtest::writeFile(path("list.txt"), in + "/" + c.input + "\n");
        EXPECT_EQ(dmtest::runProcess(DM_DESKTOP_EXE, {"-show_metadata", path("list.txt"), path("infos.json")},
                                     home.path())
                      .exitCode,
                  0)
            << c.kind;
        EXPECT_EQ(layoutOf(in), inputs) << c.kind;
    }
}
