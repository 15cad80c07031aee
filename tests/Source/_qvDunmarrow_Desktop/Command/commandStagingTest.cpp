#include "support/CommandJson.h"
#include "support/FileContent.h"
#include "support/ProcessRunner.h"
#include "support/SpecialFiles.h"
#include "support/StartedProcess.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "support/TestMedia.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The process id that a run is given where it stages under names a test knows.
constexpr int kStagingId = 4242;

// The stand-in R3D clip, and the clip and RMD its trim writes.
const std::string kStagingR3DClip = "A001_C001_0101XY_001.R3D";
const std::string kStagingR3DSidecar = "A001_C001_0101XY.RMD";

// A command line and the files it writes, relative to the test's folder.
struct StagingRun {
    std::vector<std::string> args;
    std::vector<std::string> outputs;
};

// What differs between two folder trees: each entry missing, added or changed, by name.
std::vector<std::string> treeDifferences(const std::map<std::string, std::string>& expected,
                                         const std::map<std::string, std::string>& found) {
    std::vector<std::string> differences;
    for (const auto& [name, content] : expected) {
        const auto entry = found.find(name);
        if (entry == found.end())
            differences.push_back("missing " + name);
        else if (entry->second != content)
            differences.push_back("changed " + name);
    }
    for (const auto& [name, content] : found) {
        if (expected.count(name) == 0)
            differences.push_back("added " + name);
    }
    return differences;
}

// The names a run of the earlier scheme staged under as process id, far past the tries of its writers: the
// whole-file writer's, with and without the output's extension, the engine's, the staging folders' and the
// journals'. (A copy's temporary name had a random part.)
std::vector<std::string> guessableStagingNames(int id, const std::string& extension) {
    std::vector<std::string> names;
    for (int counter = 0; counter < 128; ++counter) {
        const std::string own = std::to_string(id) + "-" + std::to_string(counter);
        for (const char* prefix : {".qvtmp-", ".fftrim-", ".qvstage-", ".qvpublish-"})
            names.push_back(prefix + own);
        names.push_back(".qvtmp-" + own + extension);
    }
    return names;
}

// The environment (for env) in which a program is preloaded with module. An address-sanitized program
// takes a module before it.
std::vector<std::string> preloadEnvironment(const char* module) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return {std::string("LD_PRELOAD=") + module,
            "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") +
                ":verify_asan_link_order=0"};
}

// The environment (for env) in which a program, preloaded with the held-rename module, holds its rename onto
// to while the file flag exists, having made it.
std::vector<std::string> heldRenameEnvironment(const std::string& to, const std::string& flag) {
    std::vector<std::string> environment = {"DM_HELD_RENAME_TO=" + to, "DM_HELD_RENAME_FLAG=" + flag};
    const std::vector<std::string> preload = preloadEnvironment(DM_HELD_RENAME_MODULE);
    environment.insert(environment.end(), preload.begin(), preload.end());
    return environment;
}

// The names of the files a run under process id id stages while the counted-random module answers its
// first 16 random requests: the prefix of a whole-file write, a copy or a journal, the id, "-" and eight
// times the letter that the answer picks. (A staging folder cannot be made where any entry lies.)
std::vector<std::string> countedStagingNames(int id) {
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> names;
    for (int answer = 0; answer < 16; ++answer) {
        for (const char* prefix : {".qvtmp-", ".dmcopy-", ".qvpublish-"})
            names.push_back(prefix + std::to_string(id) + "-" + std::string(8, kLetters[answer]));
    }
    return names;
}

// Every command that stages what it writes, each run with inputs of its own in in/<name>/, all writing
// into out/.
class StagingCommands : public testing::Test {
protected:
    dmtest::TempDir home;
    dmtest::TempDir dir;
    dmtest::BrawStandinInstall panel;

    StagingCommands() {
        dmtest::installR3DStandin(panel.processUtils());
        fs::create_directories(dir.file("out"));
    }

    std::string path(const std::string& name) const { return dir.file(name); }

    std::string inputs(const std::string& name) const {
        const std::string folder = path("in/" + name);
        fs::create_directories(folder);
        return folder;
    }

    static std::string trimActions(const std::string& input, const std::string& output) {
        return "[{\"input_file\": \"" + input + "\", \"output_file\": \"" + output +
               "\", \"start_time_frame\": 10, \"end_time_frame\": 20}]";
    }

    StagingRun brawTrim(const std::string& name) const {
        const std::string in = inputs(name);
        const std::string clip = dmtest::BrawClipFile().write(in + "/clip.braw");
        dmtest::writeFile(in + "/clip.sidecar", "TC 01:00:00:00\n");
        dmtest::writeFile(in + "/actions.json", trimActions(clip, path("out/" + name + ".braw")));
        return {{"-tessivane_trim", in + "/actions.json", path("out/" + name + ".result.json")},
                {"out/" + name + ".braw", "out/" + name + ".sidecar", "out/" + name + ".result.json"}};
    }

    StagingRun r3dTrim(const std::string& name) const {
        const std::string in = inputs(name);
        const std::string clip = dmtest::R3DClipFile().write(in + "/" + kStagingR3DClip);
        dmtest::writeFile(in + "/" + kStagingR3DSidecar, "<rmd/>");
        dmtest::writeFile(in + "/actions.json", trimActions(clip, path("out/" + name + ".R3D")));
        return {{"-tessivane_trim", in + "/actions.json", path("out/" + name + ".result.json")},
                {"out/" + kStagingR3DClip, "out/" + kStagingR3DSidecar, "out/" + name + ".result.json"}};
    }

    StagingRun engineTrim(const std::string& name) const {
        const std::string in = inputs(name);
        fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), in + "/tone.wav");
        dmtest::writeFile(in + "/requests.json",
                          "{\"trims\": [{\"action\": \"trim\", \"TimeMode\": \"sample\", \"InputFile\": \"" +
                              in + "/tone.wav\", \"OutputFile\": \"" + path("out/" + name + ".wav") +
                              "\", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2}]}");
        return {{"-ffzintoTool", in + "/requests.json", path("out/" + name + ".responses.json")},
                {"out/" + name + ".wav", "out/" + name + ".responses.json"}};
    }

    StagingRun rewrite(const std::string& name) const {
        const std::string in = inputs(name);
        fs::copy_file(dmtest::kRealProject, in + "/project.prproj");
        dmtest::writeFile(in + "/actions.json", "{\"k\": [{\"action\": \"removeMediaHistory\"}]}");
        return {{"-replaceMediaAndFixPrproj", in + "/project.prproj", path("out/" + name + ".prproj"),
                 in + "/actions.json", path("out/" + name + ".result.json")},
                {"out/" + name + ".prproj", "out/" + name + ".result.json"}};
    }

    StagingRun analysis(const std::string& name) const {
        const std::string in = inputs(name);
        fs::copy_file(dmtest::kRealProject, in + "/project.prproj");
        const std::string out = path("out/" + name);
        dmtest::writeFile(in + "/options.json", dmtest::optionsText(dmtest::projectInfosOptions(
                                                    in + "/project.prproj", out + ".infos.json",
                                                    out + ".bins.json", out + ".tree.json")));
        return {{"-getProjectInfos", in + "/options.json"},
                {"out/" + name + ".infos.json", "out/" + name + ".bins.json", "out/" + name + ".tree.json"}};
    }

    StagingRun copy(const std::string& name) const {
        const std::string in = inputs(name);
        dmtest::writeFile(in + "/clip.mov", std::string(4096, 'c'));
        dmtest::writeFile(in + "/plan.json",
                          "{\"k\": {\"internalActions\": [{\"input_file\": \"" + in +
                              "/clip.mov\", \"mediaStructureObject\": {\"outFilepath\": \"" +
                              path("out/" + name + ".mov") + "\"}, \"dependencies\": []}]}}");
        return {{"-copyFiles", in + "/plan.json", path("out/" + name + ".result.json")},
                {"out/" + name + ".mov", "out/" + name + ".result.json"}};
    }

    // What an undisturbed run writes, by output; the outputs are removed again.
    std::map<std::string, std::string> referenceOutputs(const StagingRun& run) const {
        const dmtest::ProcessOutput output = dmtest::runProcess(DM_DESKTOP_EXE, run.args, home.path());
        EXPECT_EQ(output.exitCode, 0) << output.err;
        std::map<std::string, std::string> written;
        for (const std::string& name : run.outputs) {
            written[name] = dmtest::readFile(path(name));
            fs::remove(path(name));
        }
        return written;
    }

    void clear() const {
        fs::remove_all(path("in"));
        fs::remove_all(path("out"));
        fs::create_directories(path("out"));
    }

    // Each command, run under process id kStagingId in environment (for env) once put has put entries in
    // out/ (given the extension of the command's output), writes what an undisturbed run writes, and every
    // other entry stays as it was.
    void expectEntriesPutFirstToStay(const std::vector<std::string>& environment,
                                     const std::function<void(const std::string&)>& put) {
        const struct {
            const char* label;
            std::function<StagingRun()> make;
            std::string extension;
        } cases[] = {
            {"BRAW trim", [this] { return brawTrim("t"); }, ".braw"},
            {"R3D trim", [this] { return r3dTrim("x"); }, ".R3D"},
            {"-ffzintoTool trim", [this] { return engineTrim("cut"); }, ".wav"},
            {"-replaceMediaAndFixPrproj", [this] { return rewrite("fixed"); }, ".prproj"},
            {"-getProjectInfos", [this] { return analysis("infos"); }, ".json"},
            {"-copyFiles", [this] { return copy("clip"); }, ".mov"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            clear();
            const StagingRun run = c.make();
            const std::map<std::string, std::string> reference = referenceOutputs(run);
            put(c.extension);
            std::map<std::string, std::string> expected = dmtest::folderTree(dir.path());

            std::vector<std::string> command = environment;
            const std::vector<std::string> underId =
                dmtest::underProcessId(kStagingId, DM_DESKTOP_EXE, run.args);
            command.insert(command.end(), underId.begin(), underId.end());
            const dmtest::ProcessOutput output = dmtest::runProcess("/usr/bin/env", command, home.path());
            EXPECT_EQ(output.exitCode, 0) << output.err;
            expected.insert(reference.begin(), reference.end());
            EXPECT_EQ(treeDifferences(expected, dmtest::folderTree(dir.path())), std::vector<std::string>{});
        }
    }
};

} // namespace

// Links planted where a run stages what it writes, at every name it could be guessed to stage under (its
// process id known), each to a file elsewhere, are never written through, taken or removed: the run writes
// what an undisturbed run writes, and the links, the file they lead to and every other file stay as they
// were.
TEST_F(StagingCommands, LinksPlantedWhereARunStagesAreNeverFollowed) {
    if (!dmtest::canChooseProcessId())
        GTEST_SKIP() << "this system lets no test run a program under a process id of its choice";
    expectEntriesPutFirstToStay({}, [this](const std::string& extension) {
        fs::create_directories(path("elsewhere"));
        dmtest::writeFile(path("elsewhere/victim"), "the user's\n");
        for (const std::string& name : guessableStagingNames(kStagingId, extension))
            fs::create_symlink(path("elsewhere/victim"), path("out/" + name));
    });
}

// Files put first where a run stages what it writes, at every name it stages under (its process id and its
// random bytes told in advance), are never written, taken or removed: a staged file is made only where no
// entry had its name, and the run writes what an undisturbed run writes.
TEST_F(StagingCommands, FilesPutWhereARunStagesStayAsTheyWere) {
    if (!dmtest::canChooseProcessId())
        GTEST_SKIP() << "this system lets no test run a program under a process id of its choice";
    expectEntriesPutFirstToStay(preloadEnvironment(DM_COUNTED_RANDOM_MODULE), [this](const std::string&) {
        for (const std::string& name : countedStagingNames(kStagingId))
            dmtest::writeFile(path("out/" + name), "the user's " + name + "\n");
    });
}

// A run whose process id means nothing here (in another process-id namespace, as on another machine
// writing into the same folder) is held as it puts an output in place, while a run here that writes into
// that folder removes what killed runs left there: the run here keeps what the other one staged, by its
// lock; that run then puts its outputs in place as an undisturbed run does, and nothing is left.
TEST_F(StagingCommands, WhatARunOfAnotherMachineStagesIsNoLeftoverHere) {
    if (!dmtest::canChooseProcessId())
        GTEST_SKIP() << "this system lets no test run a program under a process id of its choice";
    const dmtest::TempDir otherHome;
    const struct {
        const char* label;
        std::function<StagingRun()> held;
        std::string heldAt;
        std::function<StagingRun()> here;
    } cases[] = {
        {"a camera trim's staging folders", [this] { return r3dTrim("a"); }, "out/" + kStagingR3DClip,
         [this] { return brawTrim("b"); }},
        {"a rewrite's staging folder", [this] { return rewrite("a"); }, "out/a.prproj",
         [this] { return rewrite("b"); }},
        {"an engine trim's folder", [this] { return engineTrim("a"); }, "out/a.wav",
         [this] { return engineTrim("b"); }},
        {"a result's temporary file", [this] { return copy("a"); }, "out/a.result.json",
         [this] { return copy("b"); }},
        {"a copy's temporary file", [this] { return copy("a"); }, "out/a.mov", [this] { return copy("b"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        clear();
        const StagingRun held = c.held();
        const StagingRun here = c.here();
        const std::map<std::string, std::string> reference = referenceOutputs(held);
        // Held as it puts heldAt in place, until the flag goes; under an id no process has here.
        const std::string flag = path("held");
        const std::vector<std::string> underId =
            dmtest::underProcessId(dmtest::endedProcessId(), DM_DESKTOP_EXE, held.args);
        std::vector<std::string> command = heldRenameEnvironment(path(c.heldAt), flag);
        command.insert(command.end(), underId.begin(), underId.end());
        dmtest::StartedProcess other("/usr/bin/env", command, home.path());
        while (!other.ended() && !dmtest::exists(flag))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(other.ended()) << "the run ended before it put " << c.heldAt << " in place";

        const dmtest::ProcessOutput second = dmtest::runProcess(DM_DESKTOP_EXE, here.args, otherHome.path());
        fs::remove(flag);
        const dmtest::ProcessOutput first = other.wait();
        EXPECT_EQ(first.exitCode, 0) << first.err;
        EXPECT_EQ(second.exitCode, 0) << second.err;
        std::map<std::string, std::string> found;
        for (const std::string& name : held.outputs)
            found[name] = dmtest::exists(path(name)) ? dmtest::readFile(path(name)) : "<missing>";
        EXPECT_EQ(treeDifferences(reference, found), std::vector<std::string>{});
        std::vector<std::string> written = held.outputs;
        written.insert(written.end(), here.outputs.begin(), here.outputs.end());
        std::sort(written.begin(), written.end());
        std::vector<std::string> left;
        for (const std::string& name : dmtest::folderEntries(path("out")))
            left.push_back("out/" + name);
        EXPECT_EQ(left, written);
    }
}
