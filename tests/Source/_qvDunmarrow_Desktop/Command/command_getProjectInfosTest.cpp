/*
 * Runs the desktop executable as a child process with "-getProjectInfos" and judges it from
 * outside: by its exit code, its two output streams and the files it leaves. The fixture gives the
 * command a home folder of its own, where its cache and log are looked for, and a work folder for
 * projects, options and results. A typical test builds a project from XML, writes an options file
 * that points at it and at three result paths, runs the command, then parses or compares what was
 * written. Tests that loop over several cases in one fixture empty the folders between cases,
 * because a cached XML copy, cached options or old results would change the next outcome. Expected
 * messages are compared whole, so even a trailing newline counts.
 */
#include "PrProjXML/File/prprojXMLConverter.h"
#include "String/qvString.h"
#include "qvCommon/Source/PrProjXML/NestedProjectXML.h"
#include "support/CommandJson.h"
#include "support/DamagedProjects.h"
#include "support/FileContent.h"
#include "support/NonProjectTexts.h"
#include "support/ProcessRunner.h"
#include "support/ProgressLines.h"
#include "support/ProjectGenerator.h"
#include "support/SpecialFiles.h"
#include "support/SyscallTrace.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using dmtest::readFile;
using dmtest::writeFile;

namespace {

using Options = dmtest::OptionValues;
using dmtest::optionsText;
using dmtest::quoted;

// Keeps the order in which the members stand in the document, so comparing with a list checks the
// order and the absence of further keys as well as the names.
std::vector<std::string> memberNames(const rapidjson::Value& object) {
    std::vector<std::string> names;
    for (const auto& member : object.GetObject())
        names.emplace_back(member.name.GetString());
    return names;
}

// The value must be an array of strings: RapidJSON asserts on another type instead of reporting an
// error.
std::vector<std::string> strings(const rapidjson::Value& array) {
    std::vector<std::string> texts;
    for (const auto& value : array.GetArray())
        texts.emplace_back(value.GetString());
    return texts;
}

// Googletest builds a new fixture for each test, so tests share no files. Within one test the
// folders persist over several runs, which the test mode check relies on and the table tests undo.
class GetProjectInfosCommand : public testing::Test {
public:
    // Handed to the child as its home folder, so the run neither reads nor changes the cache,
    // options or log of the user who runs the tests.
    dmtest::TempDir home;
    dmtest::TempDir work;

    // Where the command is expected to keep its temporary XML and the options of its test mode.
    // The folder need not exist yet: tests that put files there before a run create it first.
    std::string cacheFolder() const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow/Cache";
    }
    std::string path(const std::string& name) const { return work.file(name); }

    // Puts the switch in front of `args`. The first argument is the options file and an optional
    // second one is the mode, such as "test" or "test2".
    dmtest::ProcessOutput run(const std::vector<std::string>& args) {
        std::vector<std::string> command = {"-getProjectInfos"};
        command.insert(command.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, command, home.path());
    }

    // Options over `project` with results "<prefix>infos.json", "<prefix>bins.json" and "<prefix>tree.json".
    Options options(const std::string& project, const std::string& prefix = "") const {
        // The prefix is put straight before the file name, so "res/" selects a subfolder that must
        // already exist, while "again-" only renames the files in the work folder.
        return dmtest::projectInfosOptions(project, path(prefix + "infos.json"), path(prefix + "bins.json"),
                                           path(prefix + "tree.json"));
    }

    // Values are pieces of JSON text, not plain strings: a path has to pass through `quoted`,
    // while `true`, `1` or `["mainSeq"]` is stored as it stands. Changes made to `values` after
    // this call do not reach the file.
    std::string writeOptions(const Options& values, const std::string& name = "options.json") const {
        writeFile(path(name), optionsText(values));
        return path(name);
    }

    // Leaves the XML source beside the project. Tests use that: "nested.xml" serves as an
    // uncompressed project, and "large.xml" gives the inflated size and text.
    std::string project(const std::string& name, const std::string& xml) const {
        writeFile(path(name + ".xml"), xml);
        // EXPECT and not ASSERT, since googletest's fatal assertions can only be used in functions
        // that return void.
        EXPECT_FALSE(
            prprojXMLConverter::convertXMLToPrproj(path(name + ".xml"), path(name + ".prproj")).isError);
        return path(name + ".prproj");
    }

    std::string nestedProject() const { return project("nested", dmtest::nestedProjectXML()); }

    // A generated project of several MB.
    std::string largeProject() const { return project("large", dmtest::ProjectGenerator({}).xml()); }

    // Bin "Footage" (holding the shot) and bin "Loop" are each other's parent; the root holds neither.
    std::string binCycleProject() const {
        using dmtest::binOf;
        // A walk from "footage" to its parents goes to "loop" and back to "footage" without
        // meeting the root. The failure table expects the command to notice this and to name
        // "footage".
        return project("cycle", dmtest::projectDocument(
                                    dmtest::nestedProjectElements() +
                                    binOf("BinProjectItem", "footage", "Footage", {"ShotItem", "loop"}) +
                                    binOf("BinProjectItem", "loop", "Loop", {"SpareItem", "footage"}) +
                                    binOf("RootProjectItem", "root", "Root", {"NestedItem", "MainItem"})));
    }

    // A parse error is recorded but the document is still returned, so a later lookup in it can
    // stop at a RapidJSON assertion. The first reported failure is then the one that tells the
    // cause.
    rapidjson::Document result(const std::string& name) const {
        rapidjson::Document document;
        document.Parse(readFile(path(name)).c_str());
        EXPECT_FALSE(document.HasParseError()) << name;
        return document;
    }
};

// Returns a reference into `document`, which must outlive it; callers therefore keep the parsed
// result in a local variable. Both keys must exist, as RapidJSON asserts on a missing member.
const rapidjson::Value& infosOf(const rapidjson::Document& document, const char* table, const char* key) {
    return document[table][key]["PrProjXMLInfos"];
}

// A missing flag counts as unused, so a check for false accepts both an absent "isUsed" and one
// that is false.
bool usedFlag(const rapidjson::Value& infos) {
    return infos.HasMember("isUsed") && infos["isUsed"].GetBool();
}

// One row of the failure table. `prepare` builds the files and returns the arguments; `err` is
// called only after the run. Both take the fixture because the paths are known only at run time.
struct FailureCase {
    const char* name;
    std::function<std::vector<std::string>(GetProjectInfosCommand&)> prepare;
    int exitCode;
    std::function<std::string(GetProjectInfosCommand&)> err;
    // Tells failures during or after the analysis, which have already printed progress, from those
    // before it, which must leave the standard output empty.
    bool printsProgress;
};

} // namespace

// The exit code alone does not identify a failure: 2 stands for a missing argument, a missing
// cached XML, an unwritable result and an exception of the analysis. Each row therefore pins the
// message and the presence of progress too.
TEST_F(GetProjectInfosCommand, FailuresEndWithTheirCodeAndMessage) {
    const std::string readError = "Error happened while reading Json Options : Error Reading Json";
    // The returned function holds its own copy of the text, because it is called long after
    // `fixed` has returned.
    const auto fixed = [](std::string text) { return [text](GetProjectInfosCommand&) { return text; }; };
    // Starts from options that are valid for the nested project and lets `change` spoil one thing,
    // so the failure has a single cause. The file is written after the change; the nested project
    // is on disk before it, so a change can refer to its files.
    const auto withOptions = [](std::function<void(GetProjectInfosCommand&, Options&)> change) {
        return [change](GetProjectInfosCommand& t) {
            Options values = t.options(t.nestedProject());
            change(t, values);
            return std::vector<std::string>{t.writeOptions(values)};
        };
    };
    const std::vector<FailureCase> cases = {
        {"no options path", [](GetProjectInfosCommand&) { return std::vector<std::string>{}; }, 2,
         fixed("Impossible to call command_getProjectInfos with less than 2 parameters"), false},
        {"missing options file",
         [](GetProjectInfosCommand& t) { return std::vector<std::string>{t.path("none.json")}; }, 1,
         fixed("JSON Option File Input does not exist"), false},
        {"mode in another case is the normal mode",
         [](GetProjectInfosCommand& t) {
             // The mode is compared with its case: "Test" falls back to the normal mode, which
             // looks for the given file and ends with 1. With "test" the same missing file plays
             // no part and the code is 3.
             return std::vector<std::string>{t.path("none.json"), "Test"};
         },
         1, fixed("JSON Option File Input does not exist"), false},
        {"test mode without options in the cache",
         [](GetProjectInfosCommand& t) {
             // The path argument is ignored in this mode. The options are looked for in the cache,
             // which is empty here, so the error is a failed read and not a missing input file.
             return std::vector<std::string>{t.path("none.json"), "test"};
         },
         3, fixed(readError + " : Not Found"), false},
        {"options that do not parse",
         [](GetProjectInfosCommand& t) {
             // The text ends where a value should start, so the parser reaches the end of the
             // input in the middle of an object.
             writeFile(t.path("bad.json"), "{\"projectPath\": ");
             return std::vector<std::string>{t.path("bad.json")};
         },
         3, fixed(readError + " : Error JSON Syntax"), false},
        {"options that are no object",
         [](GetProjectInfosCommand& t) {
             // Valid JSON, so the parser accepts it and the refusal comes from the check of the
             // top-level type.
             writeFile(t.path("array.json"), "[]");
             return std::vector<std::string>{t.path("array.json")};
         },
         3, fixed(readError + " : Json should be an Object"), false},
        {"missing key",
         withOptions([](GetProjectInfosCommand&, Options& values) { values.erase("fillPrProIDs"); }), 3,
         fixed("Error happened while reading Json Options : Error Reading Json Option : no fillPrProIDs"),
         false},
        {"number for a boolean",
         withOptions([](GetProjectInfosCommand&, Options& values) { values["fromSeqList"] = "1"; }), 3,
         fixed("Error happened while reading Json Options : Error Reading Json Option : no fromSeqList"),
         false},
        {"test2 mode reads the control options",
         [](GetProjectInfosCommand& t) {
             // Writes the very file that "test" reads. That "test2" still reports "Not Found"
             // shows that it looks for another one.
             fs::create_directories(t.cacheFolder());
             writeFile(t.cacheFolder() + "/projectInfos_Options.json", optionsText(t.options(t.path("p"))));
             return std::vector<std::string>{"ignored", "test2"};
         },
         3, fixed(readError + " : Not Found"), false},
        {"test mode without an earlier run",
         [](GetProjectInfosCommand& t) {
             // The options are found this time and the run gets one step further. The project "p"
             // does not exist either, yet the message names the cached XML, so this mode does not
             // open the project.
             fs::create_directories(t.cacheFolder());
             writeFile(t.cacheFolder() + "/projectInfos_Options.json", optionsText(t.options(t.path("p"))));
             return std::vector<std::string>{"ignored", "test"};
         },
         2,
         [](GetProjectInfosCommand& t) {
             return "Impossible to open XML file : " + t.cacheFolder() + "/prprojXMLTemp_run.xml";
         },
         false},
        {"uncompressed project", withOptions([](GetProjectInfosCommand& t, Options& values) {
             // The XML that `project` left beside the compressed file: the content is right, but
             // it is not gzip.
             values["projectPath"] = quoted(t.path("nested.xml"));
         }),
         1,
         [](GetProjectInfosCommand& t) {
             return "PrProj File Input seems not to be a good archive file : " + t.path("nested.xml");
         },
         false},
        {"unwritable result", withOptions([](GetProjectInfosCommand& t, Options& values) {
             // The analysis succeeds and prints its progress before the missing folder is noticed,
             // hence the expected progress lines together with a failure.
             values["projectInfosResultPath"] = quoted(t.path("no/such/folder/infos.json"));
         }),
         2, fixed("Impossible to write JSON File\n"), true},
        {"exception of the analysis", withOptions([](GetProjectInfosCommand&, Options& values) {
             // The options are well formed, so the unknown sequence surfaces only when the
             // analysis looks it up.
             values["fromSeqList"] = "true";
             values["seqList"] = "[\"ghost\"]";
         }),
         2, fixed("ERROR - Impossible to find sequenceID in idToSequenceInfos : ghost"), true},
        {"bin parent cycle", withOptions([](GetProjectInfosCommand& t, Options& values) {
             // Replaces the nested project that `withOptions` has already built; both lie in the
             // work folder under different names.
             values["projectPath"] = quoted(t.binCycleProject());
         }),
         2, fixed("Recursivity Infiity Loop getFullFilteredBinPathRecursively - Bin Object ID : footage"),
         true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders are emptied but keep their paths, so rows can reuse file names. Without
        // this, the row that needs a cache without options could find those of another row.
        fs::remove_all(home.path());
        fs::remove_all(work.path());
        fs::create_directories(home.path());
        fs::create_directories(work.path());
        const dmtest::ProcessOutput output = run(c.prepare(*this));
        EXPECT_EQ(output.exitCode, c.exitCode);
        // Built after the run with the same fixture, so the paths in the text are those the
        // command was given.
        EXPECT_EQ(output.err, c.err(*this));
        if (c.printsProgress)
            dmtest::expectProgressLines(output.out);
        else
            EXPECT_EQ(output.out, "");
        // A failure never leaves the later result files behind.
        EXPECT_FALSE(fs::exists(path("bins.json")));
        EXPECT_FALSE(fs::exists(path("tree.json")));
    }
}

// Nothing is written, the project stays as it was and no result file appears.
TEST_F(GetProjectInfosCommand, OutputsThatNameAnInputOrAnotherOutputAreRefused) {
    // Each row makes one output path lead to a file that the run already uses, by equal text,
    // another spelling, a link or the cache. The refusal must name both sides as the options
    // spelled them, not in a resolved form.
    const struct {
        const char* name;
        std::function<void(GetProjectInfosCommand&, Options&)> change;
        // A pattern for the message: '@' stands for the work folder and '~' for the cache folder,
        // whose paths are known only at run time.
        std::string output;
        std::string other;
    } cases[] = {
        {"project infos on the project",
         [](GetProjectInfosCommand&, Options& v) { v["projectInfosResultPath"] = v["projectPath"]; },
         "projectInfosResultPath \"@/nested.prproj\"", "input projectPath \"@/nested.prproj\""},
        {"bin infos on the project under another path",
         [](GetProjectInfosCommand& t, Options& v) {
             // The subfolder must exist for "sub/.." to resolve. The text differs from the
             // project's path, so comparing strings would miss the clash.
             fs::create_directory(t.path("sub"));
             v["binInfosResultPath"] = quoted(t.path("sub/../nested.prproj"));
         },
         "binInfosResultPath \"@/sub/../nested.prproj\"", "input projectPath \"@/nested.prproj\""},
        {"sequence tree on a hard link to the project",
         [](GetProjectInfosCommand& t, Options& v) {
             // Two names of one file with no link to follow: resolving the paths still gives two
             // different texts, and only the identity of the file shows that they are the same.
             fs::create_hard_link(t.path("nested.prproj"), t.path("hard.prproj"));
             v["sequenceTreeInfosResultPath"] = quoted(t.path("hard.prproj"));
         },
         "sequenceTreeInfosResultPath \"@/hard.prproj\"", "input projectPath \"@/nested.prproj\""},
        {"project infos on a symbolic link to the project",
         [](GetProjectInfosCommand& t, Options& v) {
             // Here the two paths become equal once the link is followed, unlike the hard link
             // above.
             fs::create_symlink(t.path("nested.prproj"), t.path("soft.prproj"));
             v["projectInfosResultPath"] = quoted(t.path("soft.prproj"));
         },
         "projectInfosResultPath \"@/soft.prproj\"", "input projectPath \"@/nested.prproj\""},
        {"bin infos on the options file",
         [](GetProjectInfosCommand& t, Options& v) {
             // The options file is written only after this change, under the default name of
             // `writeOptions`, so it exists by the time the command compares the paths.
             v["binInfosResultPath"] = quoted(t.path("options.json"));
         },
         "binInfosResultPath \"@/options.json\"", "input options file \"@/options.json\""},
        {"two results under one name",
         [](GetProjectInfosCommand& t, Options& v) {
             // Neither result exists yet, so there is no file whose identity could be compared and
             // the clash has to be found from the paths.
             v["sequenceTreeInfosResultPath"] = quoted(t.path("infos.json"));
         },
         "sequenceTreeInfosResultPath \"@/infos.json\"", "output projectInfosResultPath \"@/infos.json\""},
        // "lnk/.." is the folder above the link's target, as the kernel reads it.
        {"two results under one name through a link",
         [](GetProjectInfosCommand& t, Options& v) {
             // "lnk" leads to "a/b", so "lnk/../r.json" is "a/r.json". Dropping "lnk/.." as text
             // would give "r.json" in the work folder and miss the clash with the second result.
             fs::create_directories(t.path("a/b"));
             fs::create_directory_symlink(t.path("a/b"), t.path("lnk"));
             v["binInfosResultPath"] = quoted(t.path("lnk/../r.json"));
             v["sequenceTreeInfosResultPath"] = quoted(t.path("a/r.json"));
         },
         "sequenceTreeInfosResultPath \"@/a/r.json\"", "output binInfosResultPath \"@/lnk/../r.json\""},
        {"a result on the cache's XML copy",
         [](GetProjectInfosCommand& t, Options& v) {
             // The XML copy is an output that no option names, so it takes part in the comparison
             // under the label "XML copy". Neither the file nor its folder is made by this row.
             v["projectInfosResultPath"] = quoted(t.cacheFolder() + "/prprojXMLTemp_run.xml");
         },
         "projectInfosResultPath \"~/prprojXMLTemp_run.xml\"", "output XML copy \"~/prprojXMLTemp_run.xml\""},
        {"a project stored as the cache's XML copy",
         [](GetProjectInfosCommand& t, Options& v) {
             // The roles are reversed: the copy that the command itself would write falls on the
             // project it is to read, so the copy is named as the output.
             fs::create_directories(t.cacheFolder());
             fs::copy_file(t.path("nested.prproj"), t.cacheFolder() + "/prprojXMLTemp_run.xml");
             v["projectPath"] = quoted(t.cacheFolder() + "/prprojXMLTemp_run.xml");
         },
         "XML copy \"~/prprojXMLTemp_run.xml\"", "input projectPath \"~/prprojXMLTemp_run.xml\""},
    };
    // The order matters: the project first, as the changes link to or copy it, then the change,
    // then the options file, and the two snapshots last, so that they show the state just before
    // the run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home.path());
        fs::remove_all(work.path());
        fs::create_directories(work.path());
        Options values = options(nestedProject());
        c.change(*this, values);
        const std::string optionsPath = writeOptions(values);
        const std::string project = readFile(path("nested.prproj"));
        const std::string optionsText = readFile(optionsPath);
        // Fills in the folders: "@/a/r.json" becomes the work folder followed by "/a/r.json". The
        // search goes on one character after the start of the inserted path, so this relies on the
        // temporary paths holding neither mark.
        const auto named = [this](std::string text) {
            for (const auto& [mark, folder] : {std::pair{'@', work.path()}, std::pair{'~', cacheFolder()}})
                for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                    text.replace(at, 1, folder);
            return text;
        };

        const dmtest::ProcessOutput output = run({optionsPath});

        // A code of its own for this refusal; the other tests here expect 0 to 3.
        EXPECT_EQ(output.exitCode, 251);
        EXPECT_EQ(output.out, "");
        EXPECT_EQ(output.err, named("Output " + c.output + " names " + c.other));
        // Compared byte by byte, since a project or options file that still exists could have been
        // overwritten through the other name.
        EXPECT_EQ(readFile(path("nested.prproj")), project);
        EXPECT_EQ(readFile(optionsPath), optionsText);
        // "a/r.json" covers the row whose two results meet behind the link; the other names are
        // the default results.
        for (const char* result : {"infos.json", "bins.json", "tree.json", "a/r.json"})
            EXPECT_FALSE(fs::exists(path(result))) << result;
    }
}

// A FIFO or a device in a result's place stays as it is: the run is refused before the project is read.
TEST_F(GetProjectInfosCommand, ADeviceOrFifoInAResultsPlaceStays) {
    // Tries the first and the last result. With only "tree.json" special, the empty standard
    // output shows that the results are checked before the analysis and not one by one as they are
    // written.
    for (const dmtest::SpecialFile kind : {dmtest::SpecialFile::Fifo, dmtest::SpecialFile::Device}) {
        for (const char* special : {"infos.json", "tree.json"}) {
            const std::string label = dmtest::specialFileName(kind) + std::string(" as ") + special;
            fs::remove_all(work.path());
            fs::create_directories(work.path() + "/res");
            // The results go to "res" while the project and the options stay above it, so the
            // special file takes the place of a result and of nothing else.
            const std::string optionsPath = writeOptions(options(nestedProject(), "res/"));
            ASSERT_TRUE(dmtest::makeSpecialFile(kind, path(std::string("res/") + special))) << label;
            // Taken after the last preparation, so a difference later can only come from the run.
            const auto before = dmtest::folderTree(work.path());

            const dmtest::ProcessOutput output = run({optionsPath});
            EXPECT_EQ(output.exitCode, 2) << label;
            EXPECT_EQ(output.out, "") << label;
            EXPECT_EQ(output.err, "Impossible to write " + path(std::string("res/") + special) +
                                      " : Not a regular file\n")
                << label;
            // Comparing the whole tree also catches a temporary file or one of the two other
            // results left behind, not just a replaced special file.
            EXPECT_EQ(dmtest::folderTree(work.path()), before) << label;
        }
    }
}

// A FIFO would block the read forever: it is refused as an unreadable file with the code of its kind.
TEST_F(GetProjectInfosCommand, AFifoGivenAsAnInputIsRefused) {
    // A trailing '@' in `err` stands for the path of the FIFO.
    const struct {
        const char* name;
        bool projectIsFifo;
        int exitCode;
        std::string err;
    } cases[] = {
        {"options file", false, 3,
         "Error happened while reading Json Options : Error Reading Json : Error Reading"},
        {"project", true, 1, "Can not open PrProj file : @"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work.path());
        fs::create_directories(work.path());
        // Made before the run and after the folder is emptied. `released()` tells whether the
        // command had to be freed from a blocked read, so a hang shows up as a failed check.
        dmtest::WatchedFifo fifo(path("fifo"));
        // In the project case the options are an ordinary file that names the FIFO; in the other
        // case the FIFO itself is the argument and nothing gets as far as a project.
        const std::string optionsPath = c.projectIsFifo ? writeOptions(options(fifo.path())) : fifo.path();

        const dmtest::ProcessOutput output = run({optionsPath});

        EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
        EXPECT_EQ(output.exitCode, c.exitCode);
        EXPECT_EQ(output.out, "");
        std::string err = c.err;
        // Only the last character is looked at, so each expected text must be non-empty.
        if (err.back() == '@')
            err.replace(err.size() - 1, 1, fifo.path());
        EXPECT_EQ(output.err, err);
        EXPECT_FALSE(fs::exists(path("infos.json")));
    }
}

// Two runs in one home: the second analyses the XML that the first left in the cache, so their
// order is fixed and the home must not be emptied in between.
TEST_F(GetProjectInfosCommand, AnalysesANestedProjectThenReanalysesItInTestMode) {
    Options values = options(nestedProject());
    // The analysis starts from "mainSeq" alone. "nestedSeq" is not asked for but still appears in
    // the results, because the main sequence contains it.
    values["fromSeqList"] = "true";
    values["seqList"] = "[\"mainSeq\"]";
    // The id becomes part of the name of the cached XML. Its slashes are dropped and its dots
    // stay, so "../../escape" turns into "....escape" and the file remains in the cache folder.
    values["commandID"] = quoted("../../escape");
    dmtest::ProcessOutput output = run({writeOptions(values)});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    dmtest::expectProgressLines(output.out);
    // The id cannot lead the temporary XML out of the cache folder.
    std::vector<std::string> cached;
    for (const auto& entry : fs::directory_iterator(cacheFolder()))
        cached.push_back(entry.path().filename().string());
    // The single entry also shows that no temporary file stays in the cache after a successful
    // run.
    EXPECT_EQ(cached, std::vector<std::string>{"prprojXMLTemp_....escape.xml"});

    const rapidjson::Document infos = result("infos.json");
    EXPECT_EQ(memberNames(infos),
              (std::vector<std::string>{"MediaInfos", "TrackItemInfos", "Sequences", "ProjectItemInfos"}));
    const rapidjson::Value& shot = infosOf(infos, "MediaInfos", "/Media/shot.mov");
    EXPECT_EQ(shot["durationFile"].GetInt64(), 250);
    EXPECT_EQ(shot["timebaseFile"].GetDouble(), 25.0);
    EXPECT_EQ(shot["sampleRate"].GetInt64(), 48000);
    EXPECT_EQ(std::string(shot["mediaType"].GetString()), "video");
    EXPECT_TRUE(usedFlag(shot));
    const rapidjson::Value& spare = infosOf(infos, "MediaInfos", "/Media/spare.wav");
    EXPECT_EQ(spare["durationFile"].GetInt64(), 192000);
    EXPECT_EQ(std::string(spare["mediaType"].GetString()), "audio");
    // Both clips of the nested sequence come from the shot, so the spare file is listed with its
    // data but is not marked as used.
    EXPECT_FALSE(usedFlag(spare));

    EXPECT_EQ(memberNames(infos["Sequences"]), (std::vector<std::string>{"mainSeq", "nestedSeq"}));
    EXPECT_EQ(memberNames(infos["ProjectItemInfos"]),
              (std::vector<std::string>{"n-main", "n-nested", "n-shot", "n-spare"}));
    const rapidjson::Value& shotItem = infosOf(infos, "ProjectItemInfos", "n-shot");
    EXPECT_EQ(std::string(shotItem["binPath"].GetString()), "Footage");
    // Only the used track items are listed.
    EXPECT_EQ(strings(shotItem["trackItemNodeIdList"]), std::vector<std::string>{"nn1"});
    EXPECT_TRUE(usedFlag(shotItem));
    EXPECT_FALSE(usedFlag(infosOf(infos, "ProjectItemInfos", "n-spare")));

    // "Main" shows 1 s to 3 s of "Nested": "nn1" (0 s to 2 s) is used from 1 s on, "nn2" not at all.
    EXPECT_EQ(memberNames(infos["TrackItemInfos"]), (std::vector<std::string>{"nm1", "nn1", "nn2"}));
    EXPECT_TRUE(usedFlag(infosOf(infos, "TrackItemInfos", "nm1")));
    const rapidjson::Value& inPart = infosOf(infos, "TrackItemInfos", "nn1");
    EXPECT_TRUE(usedFlag(inPart));
    ASSERT_TRUE(inPart.HasMember("usedInTimelineParts"));
    const rapidjson::Value& parts = inPart["usedInTimelineParts"];
    ASSERT_EQ(parts.Size(), 1u);
    // A part is a pair of start and end in ticks, where -1 means that this end is not cut. "nn1"
    // loses its first second, so it starts at one second, and its end at 2 s lies before the
    // visible end at 3 s, which gives -1.
    EXPECT_EQ(parts[0][0].GetInt64(), dmtest::kTicksPerSecond);
    EXPECT_EQ(parts[0][1].GetInt64(), -1);
    EXPECT_FALSE(usedFlag(infosOf(infos, "TrackItemInfos", "nn2")));

    const rapidjson::Document bins = result("bins.json");
    EXPECT_EQ(memberNames(bins), std::vector<std::string>{"BinsInfos"});
    const rapidjson::Value& binTable = bins["BinsInfos"]["PrProjXMLInfos"];
    // The ids stand in the order in which the bin holds them, and a bin inside a bin is listed
    // like any other item.
    EXPECT_EQ(strings(binTable["root"]["itemObjectIdList"]),
              (std::vector<std::string>{"footage", "NestedItem", "MainItem"}));
    EXPECT_EQ(strings(binTable["footage"]["itemObjectIdList"]),
              (std::vector<std::string>{"ShotItem", "SpareItem"}));

    const rapidjson::Document tree = result("tree.json");
    EXPECT_EQ(memberNames(tree), std::vector<std::string>{"SequenceTree"});
    // One tree only: the nested sequence appears as a child of the main one and not as a second
    // root.
    ASSERT_EQ(tree["SequenceTree"].Size(), 1u);
    const rapidjson::Value& main = tree["SequenceTree"][0];
    EXPECT_EQ(std::string(main["ID"].GetString()), "mainSeq");
    ASSERT_EQ(main["childrenSequence"].Size(), 1u);
    EXPECT_EQ(std::string(main["childrenSequence"][0]["ID"].GetString()), "nestedSeq");

    // Test mode analyses the XML left by that run, even without the project, with the cache's options.
    fs::remove(path("nested.prproj"));
    // Names a project that has just been deleted and results with a new prefix, so a success
    // cannot come from reading the project again or from files of the first run.
    values = options(path("nested.prproj"), "again-");
    values["fromSeqList"] = "true";
    values["seqList"] = "[\"mainSeq\"]";
    // Must be the id of the first run, since the name of the cached XML is built from it.
    values["commandID"] = quoted("../../escape");
    // The one setting that changes the analysis compared with the first run, so the differences
    // checked below come from it.
    values["nestedSeqEntirelyUsed"] = "true";
    writeFile(cacheFolder() + "/projectInfos_Options.json", optionsText(values));
    // The options path does not exist and is ignored in this mode, so the run depends on the cache
    // alone.
    output = run({path("none.json"), "test"});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    dmtest::expectProgressLines(output.out);
    const rapidjson::Document again = result("again-infos.json");
    EXPECT_TRUE(usedFlag(infosOf(again, "TrackItemInfos", "nn2")));
    // "nn2" counts now although the main sequence does not show it, so the shot lists both of its
    // track items.
    EXPECT_EQ(strings(infosOf(again, "ProjectItemInfos", "n-shot")["trackItemNodeIdList"]),
              (std::vector<std::string>{"nn1", "nn2"}));
    // Used as a whole: the single part (-1, -1) is left out.
    EXPECT_FALSE(infosOf(again, "TrackItemInfos", "nn1").HasMember("usedInTimelineParts"));
    EXPECT_TRUE(fs::exists(path("again-bins.json")));
    EXPECT_TRUE(fs::exists(path("again-tree.json")));
}

// The saved project's XML holds one sequence, two bins, four clip items, two files with media (and one
// synthetic "Black Video" with a numeric path, which is no file), two video items and one audio item.
TEST_F(GetProjectInfosCommand, AnalysesARealProject) {
    // Used where it lies and not built by the fixture; only the options and the results go to the
    // work folder.
    const std::string project = dmtest::kRealProject;
    const dmtest::ProcessOutput output = run({writeOptions(options(project))});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    dmtest::expectProgressLines(output.out);
    const rapidjson::Document infos = result("infos.json");
    const std::string teaser = "/Users/sergioventurini/Downloads/1. TEASER.mp4";
    const std::string music = "/Users/sergioventurini/Downloads/Obertura 1.wav";
    // Exactly two entries: the synthetic media is left out, as its numeric path names no file.
    EXPECT_EQ(memberNames(infos["MediaInfos"]), (std::vector<std::string>{teaser, music}));
    const rapidjson::Value& video = infosOf(infos, "MediaInfos", teaser.c_str());
    EXPECT_EQ(video["durationFile"].GetInt64(), 3595);
    EXPECT_EQ(video["timebaseFileTicks"].GetInt64(), 10594584000);
    // Unused media is still reported with its full data; only the flag tells it from the used one.
    EXPECT_FALSE(usedFlag(video));
    const rapidjson::Value& audio = infosOf(infos, "MediaInfos", music.c_str());
    EXPECT_EQ(audio["sampleRate"].GetInt64(), 44100);
    EXPECT_TRUE(usedFlag(audio));

    const char* const sequence = "90b9a44d-f408-4616-b5d0-d48bf905137a";
    EXPECT_EQ(memberNames(infos["Sequences"]), std::vector<std::string>{sequence});
    EXPECT_EQ(std::string(infosOf(infos, "Sequences", sequence)["sequenceName"].GetString()),
              "video maquetas 2");
    EXPECT_EQ(memberNames(infos["ProjectItemInfos"]),
              (std::vector<std::string>{"1000007", "1000010", "1000016", "1000017"}));
    // The sequence is itself an item of the project, so it is listed among the clip items with
    // this flag set.
    EXPECT_TRUE(infosOf(infos, "ProjectItemInfos", "1000007")["isSequence"].GetBool());
    EXPECT_EQ(std::string(infosOf(infos, "ProjectItemInfos", "1000017")["binPath"].GetString()), "Carpeta");
    // Track items come in sequence and track order.
    EXPECT_EQ(memberNames(infos["TrackItemInfos"]), (std::vector<std::string>{"99", "100", "87"}));
    for (const char* item : {"100", "87", "99"})
        EXPECT_TRUE(usedFlag(infosOf(infos, "TrackItemInfos", item))) << item;
    EXPECT_TRUE(infosOf(infos, "TrackItemInfos", "87")["isAudio"].GetBool());

    const rapidjson::Document bins = result("bins.json");
    const rapidjson::Value& binTable = bins["BinsInfos"]["PrProjXMLInfos"];
    EXPECT_EQ(memberNames(binTable), (std::vector<std::string>{"261f86e6-e0b0-48e5-a500-7313d68e2e4a",
                                                               "ad860ed3-1c97-4159-a351-393f25d7c4aa"}));
    EXPECT_EQ(std::string(binTable["ad860ed3-1c97-4159-a351-393f25d7c4aa"]["name"].GetString()), "Carpeta");
    const rapidjson::Document tree = result("tree.json");
    ASSERT_EQ(tree["SequenceTree"].Size(), 1u);
    EXPECT_EQ(std::string(tree["SequenceTree"][0]["ID"].GetString()), sequence);
}

// The three results replace an earlier run's together: a failure before any of them is in place keeps
// the earlier set whole, a failure after one is in place leaves none of either run.
TEST_F(GetProjectInfosCommand, AFailedResultSetIsNeverMixedWithAnEarlierRun) {
    // Permissions do not stop root from writing, so the read-only row could not fail as expected
    // when the tests run as root, as they may in a container.
    const bool root = geteuid() == 0;
    const struct {
        const char* name;
        // The result whose place is taken by a folder, or null when the row blocks the writing in
        // another way.
        const char* folderTarget;
        bool readOnly;
        // Used only when `folderTarget` is null; otherwise the expected message is built from the
        // path of the folder.
        std::string err;
        // The project infos are put in place first. A failure on them leaves the earlier set
        // whole, while a failure on the bin infos or the tree comes too late to keep it, so what
        // remains of it must go.
        bool earlierKept;
    } cases[] = {
        {"a folder in place of the project infos", "infos.json", false, "", true},
        {"a folder in place of the bin infos", "bins.json", false, "", false},
        {"a folder in place of the sequence tree", "tree.json", false, "", false},
        {"a read-only result folder", nullptr, true, "Impossible to write JSON File\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && root)
            continue; // root writes into any folder
        fs::remove_all(work.path());
        fs::create_directories(work.path() + "/res");
        const std::string project = nestedProject();
        for (const char* name : {"infos.json", "bins.json", "tree.json"})
            writeFile(path(std::string("res/") + name), "earlier");
        // The folder takes the place of the earlier file, which has to be removed first as both
        // have the same name.
        if (c.folderTarget != nullptr) {
            fs::remove(path(std::string("res/") + c.folderTarget));
            fs::create_directory(path(std::string("res/") + c.folderTarget));
        }
        // Set only after the earlier files are written. Without the write permission the folder
        // can still be listed and its files read, but no entry can be created, renamed or removed.
        if (c.readOnly)
            fs::permissions(path("res"), fs::perms::owner_read | fs::perms::owner_exec);
        const dmtest::ProcessOutput output = run({writeOptions(options(project, "res/"))});
        // Given back at once in each row, because the removal of the folder for the next row needs
        // it.
        fs::permissions(path("res"), fs::perms::owner_all);

        EXPECT_EQ(output.exitCode, 2);
        const std::string err =
            c.folderTarget == nullptr
                ? c.err
                : "Impossible to write " + path(std::string("res/") + c.folderTarget) + " : Is a directory\n";
        EXPECT_EQ(output.err, err);
        // Unlike a FIFO or device, a folder in a result's place is reported only after the
        // analysis, so the progress is already printed.
        dmtest::expectProgressLines(output.out);
        // With a folder at "bins.json" the new infos were already in place: "infos.json" must be
        // gone, and so must the earlier "tree.json", although the run never got to replace it. The
        // folder itself stays.
        for (const char* name : {"infos.json", "bins.json", "tree.json"}) {
            const std::string file = path(std::string("res/") + name);
            if (c.folderTarget != nullptr && std::string(name) == c.folderTarget)
                EXPECT_TRUE(fs::is_directory(file));
            else if (c.earlierKept)
                EXPECT_EQ(readFile(file), "earlier") << name;
            else
                EXPECT_FALSE(fs::exists(file)) << name;
        }
        // Temporary files beside the results start with a dot, as in ".qvtmp-", so this finds
        // those that a failed run failed to remove.
        for (const auto& entry : fs::directory_iterator(path("res")))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// Temporary files of killed runs, in the cache and beside the results, go before the run; a running
// process's (here this test's) stay.
TEST_F(GetProjectInfosCommand, LeftoversOfEndedRunsAreRemovedBeforeTheRun) {
    // The leftovers have to be there before the command runs, so the test cannot wait for the
    // command to create the folder.
    fs::create_directories(cacheFolder());
    // The name of a temporary file holds the id of its process, as in ".qvtmp-<id>-<number>".
    // Whether that process still runs decides if the file is a leftover, so the id used here must
    // belong to one that has ended.
    const std::string dead = std::to_string(dmtest::endedProcessId());
    // This test waits for the command, so its own id belongs to a living process during the whole
    // run.
    const std::string own = std::to_string(getpid());
    const std::vector<std::string> leftovers = {cacheFolder() + "/.qvtmp-" + dead + "-0",
                                                path(".qvtmp-" + dead + "-12")};
    const std::vector<std::string> live = {cacheFolder() + "/.qvtmp-" + own + "-0",
                                           path(".qvtmp-" + own + "-3")};
    for (const std::string& file : leftovers)
        writeFile(file, "<PremiereData");
    for (const std::string& file : live)
        writeFile(file, "<PremiereData");

    // The default result paths lie in the work folder, which is why the leftovers there are found
    // as well as those in the cache.
    const dmtest::ProcessOutput output = run({writeOptions(options(nestedProject()))});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    for (const std::string& file : leftovers)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string& file : live)
        EXPECT_TRUE(fs::exists(file)) << file;
}

// Options the reader would misread or not survive are syntax errors; nothing is analysed or written.
TEST_F(GetProjectInfosCommand, OptionsTheReaderCannotReadExactlyAreASyntaxError) {
    const std::string project = nestedProject();
    // Replaces or adds one piece of JSON text in otherwise valid options, so the rest of the text
    // cannot be the reason for the refusal.
    const auto withExtra = [this, &project](const std::string& key, const std::string& value) {
        Options values = options(project);
        values[key] = value;
        return optionsText(values);
    };
    const std::string valid = optionsText(options(project));
    // In order: arrays nested 131000 deep, which a recursive parser could not survive; a zero byte
    // after a complete object, where a C string would end; an escaped zero that would cut the path
    // down to the project's own; and two numbers beyond the range of a double, whose limit is
    // about 1.8e308. The length 3 is given because the literal itself starts with a zero byte.
    const std::string texts[] = {
        std::string(131000, '[') + std::string(131000, ']'),
        valid + std::string("\0{}", 3),
        withExtra("projectPath", quoted(project + "\\u0000.bak")),
        withExtra("seqList", "[" + std::string(100, '1') + "e308]"),
        withExtra("seqList", "[4.363331e308]"),
    };
    for (const std::string& text : texts) {
        // Shortened because the first text is 262000 characters long.
        const std::string label = text.substr(0, 60);
        writeFile(path("options.json"), text);
        const dmtest::ProcessOutput output = run({path("options.json")});
        EXPECT_EQ(output.exitCode, 3) << label;
        EXPECT_EQ(output.out, "") << label;
        EXPECT_EQ(output.err,
                  "Error happened while reading Json Options : Error Reading Json : Error JSON Syntax")
            << label;
        // One missing result is enough of a sign here, as the exit code and the empty standard
        // output already show that no analysis ran.
        EXPECT_FALSE(fs::exists(path("infos.json"))) << label;
    }
}

// Valid gzip of what is not a project is the conversion error, not an empty analysis.
TEST_F(GetProjectInfosCommand, ContentThatIsNotAProjectIsAConversionError) {
    // `missing` names what the text lacks to be a project; it labels the checks and is part of the
    // expected message.
    for (const dmtest::NonProjectText& c : dmtest::nonProjectTexts(dmtest::nestedProjectXML())) {
        writeFile(path("content.xml"), c.text);
        // The conversion is expected to accept these texts: it compresses what it gets, so the
        // refusal has to come from the command that reads the result.
        ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(path("content.xml"), path("p.prproj")).isError);
        const dmtest::ProcessOutput output = run({writeOptions(options(path("p.prproj")))});
        EXPECT_EQ(output.exitCode, 1) << c.missing;
        EXPECT_EQ(output.out, "") << c.missing;
        EXPECT_EQ(output.err, dmtest::notAProjectMessage(c.missing, path("p.prproj")));
        for (const char* result : {"infos.json", "bins.json", "tree.json"})
            EXPECT_FALSE(fs::exists(path(result))) << c.missing << " " << result;
    }
}

// Results are valid UTF-8 whatever bytes a name in the project holds; the field is logged and the
// project stays as it was.
TEST_F(GetProjectInfosCommand, InvalidUtf8InTheProjectIsRepairedInTheResults) {
    std::string xml = dmtest::nestedProjectXML();
    const std::string name = "<Name>spare</Name>";
    // Stops the test here if the sample project changes, since the replacement below needs a valid
    // position.
    ASSERT_NE(xml.find(name), std::string::npos);
    // The byte 0xFF does not occur in valid UTF-8. The literal is split because a hexadecimal
    // escape takes in all hex digits that follow, so the "a" of "are" would become part of it.
    xml.replace(xml.find(name), name.size(),
                "<Name>sp\xFF"
                "are</Name>");
    writeFile(path("p.xml"), xml);
    ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(path("p.xml"), path("p.prproj")).isError);
    const std::string project = readFile(path("p.prproj"));
    const std::string productFolder = home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    // The log level is set before the run, so the warning looked for below does not depend on a
    // default level.
    fs::create_directories(productFolder);
    writeFile(productFolder + "/Dunmarrow_options.ini", "[General]\nlogging = WARN\n");

    const dmtest::ProcessOutput output = run({writeOptions(options(path("p.prproj")))});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    const std::string infos = readFile(path("infos.json"));
    // EF BF BD is U+FFFD in UTF-8: the one bad byte becomes one replacement character, and the
    // letters on both sides stay.
    EXPECT_NE(infos.find("\"name\": \"sp\xEF\xBF\xBD"
                         "are\""),
              std::string::npos);
    // The whole files are checked, because a name can also reach the bins and the tree.
    for (const char* result : {"infos.json", "bins.json", "tree.json"})
        EXPECT_EQ(qvString::FirstInvalidUtf8Byte(readFile(path(result))), std::string::npos) << result;
    const std::vector<std::string> logLines =
        dmtest::linesOf(readFile(productFolder + "/Logs/Dunmarrow_getProjectInfos.log"));
    // A log line: time, level, thread, source file, then the function and the message.
    const std::string message =
        " QvJsonText::write|Invalid UTF-8 in \"ProjectItemInfos.n-spare.PrProjXMLInfos.name\" "
        "written as U+FFFD";
    // Time and thread differ from run to run, so only the level and the end of the line are
    // compared.
    const auto isTheWarning = [&message](const std::string& line) {
        return line.find("|WARN|") != std::string::npos && line.ends_with(message);
    };
    // Exactly one line: neither a silent repair nor repeated warnings for the same field pass.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(), isTheWarning), 1);
    EXPECT_EQ(readFile(path("p.prproj")), project);
}

// The project is analysed while it is inflated: a conversion that fails after MBs of XML were read still
// prints no progress and ends with the conversion error alone.
TEST_F(GetProjectInfosCommand, AProjectDamagedLateIsAConversionErrorWithoutProgress) {
    // Also leaves "large.xml" behind, which the next line measures.
    const std::string large = readFile(largeProject());
    // Guards the point of the test: with a small project the damage would be met before much XML
    // had been analysed.
    ASSERT_GT(fs::file_size(path("large.xml")), 2u << 20);
    for (const dmtest::DamagedProject& c : dmtest::lateDamages(large)) {
        writeFile(path("damaged.prproj"), c.bytes);
        const dmtest::ProcessOutput output = run({writeOptions(options(path("damaged.prproj")))});
        EXPECT_EQ(output.exitCode, 1) << c.name;
        // The analysis has already begun when the damage is found, so an empty output means that
        // progress is held back until the conversion has succeeded.
        EXPECT_EQ(output.out, "") << c.name;
        EXPECT_EQ(output.err,
                  "PrProj File Input seems not to be a good archive file : " + path("damaged.prproj"));
        for (const char* result : {"infos.json", "bins.json", "tree.json"})
            EXPECT_FALSE(fs::exists(path(result))) << c.name << " " << result;
        // The part of the XML copy that was written before the failure must not stay, as test mode
        // would otherwise find an incomplete file.
        EXPECT_EQ(dmtest::folderEntries(cacheFolder()), std::vector<std::string>{}) << c.name;
    }
}

// The progress is the share of the whole XML, whose size only the end of the inflation tells when the
// project is made of several gzip members: the lines and results are those of the one-member project.
TEST_F(GetProjectInfosCommand, AProjectOfSeveralGzipMembersPrintsTheProgressOfTheWholeXml) {
    // The reference run on the project as a single gzip member; its results get their own prefix
    // so that the second run does not replace them.
    const dmtest::ProcessOutput single = run({writeOptions(options(largeProject(), "single-"))});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    dmtest::expectProgressLines(single.out);
    const std::string xml = readFile(path("large.xml"));
    std::string members;
    // Cuts the XML into three parts. The added 1 makes up for the rounding of the division: a
    // length of 10 gives steps of 4 and parts of 4, 4 and 2, while steps of 3 would leave a fourth
    // part.
    for (size_t at = 0, part = 0; at < xml.size(); at += xml.size() / 3 + 1, ++part) {
        const std::string name = "part" + std::to_string(part);
        writeFile(path(name + ".xml"), xml.substr(at, xml.size() / 3 + 1));
        ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(path(name + ".xml"), path(name + ".gz")).isError);
        // Gzip files placed one after another form a valid gzip file that inflates to the joined
        // contents. Each member's trailer gives only its own length, so the last one tells about a
        // third of the whole.
        members += readFile(path(name + ".gz"));
    }
    writeFile(path("members.prproj"), members);

    const dmtest::ProcessOutput several = run({writeOptions(options(path("members.prproj"), "several-"))});
    ASSERT_EQ(several.exitCode, 0) << several.err;
    // Equal text means equal percentages in equal steps; progress measured against the last
    // member's size would differ.
    EXPECT_EQ(several.out, single.out);
    EXPECT_EQ(several.err, "");
    for (const char* result : {"infos.json", "bins.json", "tree.json"})
        EXPECT_EQ(readFile(path(std::string("several-") + result)),
                  readFile(path(std::string("single-") + result)))
            << result;
}

// After a crash a rename can survive while the data it names does not: each result reaches the disk
// before its name, and its name before the run ends.
TEST_F(GetProjectInfosCommand, ResultsReachTheDiskBeforeTheirNames) {
    std::string trace;
    // Runs the command under a trace of the system calls that matter for publishing files. The
    // home folder is passed here too, as this call does not go through `run`.
    const dmtest::ProcessOutput output = dmtest::runTraced(
        dmtest::publishingCalls(), DM_DESKTOP_EXE,
        {"-getProjectInfos", writeOptions(options(dmtest::kRealProject))}, home.path(), &trace);
    ASSERT_EQ(output.exitCode, 0) << output.err;
    // Compared with an empty list instead of testing for emptiness, so a failure prints the names
    // of the results at fault.
    EXPECT_EQ(dmtest::unsyncedPublications(trace, {path("infos.json"), path("bins.json"), path("tree.json")}),
              std::vector<std::string>{});
}
