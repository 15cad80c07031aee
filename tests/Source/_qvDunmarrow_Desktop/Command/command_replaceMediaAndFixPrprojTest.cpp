/*
 * Runs the desktop program's -replaceMediaAndFixPrproj command as a separate process and checks
 * its exit code, its two output streams and the files it leaves. The arguments are the input
 * project, the output project, the JSON actions, the JSON result and at times a fifth word.
 * Projects come from a real one, from its XML edited and converted back, or from a generator; the
 * fixture gives them a work folder and the command a home folder whose cache the tests look into.
 * What the command wrote is compared as inflated XML, as bytes, or through the program's
 * -getProjectInfos report before and after. Failing runs are held to an exact message and to
 * leaving no half-made output.
 */
#include "PrProjXML/File/prprojXMLConverter.h"
#include "support/CommandJson.h"
#include "support/DamagedProjects.h"
#include "support/FileContent.h"
#include "support/NonProjectTexts.h"
#include "support/ProcessRunner.h"
#include "support/ProjectGenerator.h"
#include "support/SpecialFiles.h"
#include "support/SyscallTrace.h"
#include "support/TempDir.h"
#include "support/TestData.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::exists;
using dmtest::readFile;
using dmtest::replaceAction;
using dmtest::writeFile;

// Paths of two media as the real project stores them. The replacement tests expect the command to
// find both, so they have to match the project's text character for character.
const std::string kTeaser = "/Users/sergioventurini/Downloads/1. TEASER.mp4";
const std::string kOvertureAudio = "/Users/sergioventurini/Downloads/Obertura 1.wav";

// gtest builds a new fixture for each test, so folders are not shared between tests. Cases looped
// over inside one test do share them and have to clear or overwrite what the case before left.
class ReplaceMediaAndFixPrprojCommand : public testing::Test {
protected:
    // Handed to the program as its home, so its cache lands here and not in the home of whoever
    // runs the tests.
    dmtest::TempDir home;
    dmtest::TempDir work;

    std::string path(const std::string& name) const { return work.file(name); }
    // The folder has to be the one the command uses under its home: a wrong path would let the
    // checks that a copy is gone pass without testing anything.
    std::string cacheFile(const std::string& name) const {
        return home.path() + "/Library/Application Support/Tessivane/Dunmarrow/Cache/" + name;
    }

    // A generated project of several MB.
    std::string largeProject() {
        writeFile(path("large.xml"), dmtest::ProjectGenerator({}).xml());
        // EXPECT and not ASSERT, as in the other helpers that return a value: a gtest ASSERT
        // returns without a value and so compiles only in void functions.
        EXPECT_FALSE(prprojXMLConverter::convertXMLToPrproj(path("large.xml"), path("large.prproj")).isError);
        return path("large.prproj");
    }

    // Puts the command's switch before `args` and checks nothing itself, so tests can also pass
    // too few arguments or paths that do not exist.
    dmtest::ProcessOutput run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-replaceMediaAndFixPrproj"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path());
    }

    // Rewrites a copy of `project` (the real one unless told) with `actions`; the input is checked to
    // stay as it was.
    dmtest::ProcessOutput rewrite(const std::string& actions,
                                  const std::string& project = dmtest::kRealProject) {
        // A test may call this more than once, as the trim test does for each of its cases;
        // without overwriting, copy_file would throw on the second call.
        std::filesystem::copy_file(project, path("in.prproj"),
                                   std::filesystem::copy_options::overwrite_existing);
        writeFile(path("actions.json"), actions);
        const dmtest::ProcessOutput output =
            run({path("in.prproj"), path("out.prproj"), path("actions.json"), path("result.json")});
        // Compared byte for byte with the source of the copy, so any write to the input fails the
        // test even when the output is right.
        EXPECT_EQ(readFile(path("in.prproj")), readFile(project));
        return output;
    }

    // The real project with its XML edited by `edit`, written as a project of its own.
    std::string editedRealProject(const std::function<std::string(std::string)>& edit) {
        // `edit` gets the whole XML as one text and returns the new one. The file names are fixed,
        // so a second call in the same test replaces the project the first one returned.
        writeFile(path("edited.xml"), edit(inflated(dmtest::kRealProject)));
        const QvResult result =
            prprojXMLConverter::convertXMLToPrproj(path("edited.xml"), path("edited.prproj"));
        EXPECT_FALSE(result.isError) << result.messageText();
        return path("edited.prproj");
    }

    // Writes the XML beside the project, under its name plus ".xml", and returns the text. The
    // project's folder must therefore be writable, the real project's too.
    std::string inflated(const std::string& project) {
        const std::string xml = project + ".xml";
        const QvResult result = prprojXMLConverter::convertPrprojToXML(project, xml);
        EXPECT_FALSE(result.isError) << result.messageText();
        return readFile(xml);
    }

    // The "-getProjectInfos" report of a project, through the real program.
    std::string analysis(const std::string& project, bool fillPrProIDs = false) {
        // The reports are named after the project, so those of in.prproj and out.prproj stay apart
        // in one folder.
        const std::string result = project + ".infos.json";
        dmtest::OptionValues options =
            dmtest::projectInfosOptions(project, result, project + ".bins.json", project + ".tree.json");
        // Option values are JSON text: true goes in bare, while a string such as the command ID
        // needs its quotes. The ID is the same for each call, so it cannot be a reason for two
        // reports to differ.
        options["onlyUsedElements"] = "true";
        options["commandID"] = dmtest::quoted("t");
        options["fillPrProIDs"] = fillPrProIDs ? "true" : "false";
        writeFile(path("options.json"), dmtest::optionsText(options));
        const dmtest::ProcessOutput output =
            dmtest::runProcess(DM_DESKTOP_EXE, {"-getProjectInfos", path("options.json")}, home.path());
        EXPECT_EQ(output.exitCode, 0) << output.err;
        return readFile(result);
    }
};

// True when each line starts with the progress marker, ends with "}>>" and there are at least 11
// lines. Empty output gives a count of 0 and so false. The prefix is tested first, which also
// ensures that the line is long enough for the substr of its last three characters.
bool onlyProgressLines(const std::string& out) {
    std::istringstream lines(out);
    size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("<<{\"progress\":", 0) != 0 || line.substr(line.size() - 3) != "}>>")
            return false;
    return count > 10;
}

// Every JSON string that is exactly `from` becomes `to`; longer texts holding it (peak files) stay.
std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    // The quotes are part of the search, so "a.mp4" is found but "a.mp4 48000.pek" is not. Neither
    // text is JSON-escaped here: both must be free of quotes and backslashes.
    const std::string quotedFrom = "\"" + from + "\"";
    const std::string quotedTo = "\"" + to + "\"";
    // The search goes on behind the inserted text. Starting again at `at` would find the same
    // place for ever if `from` and `to` were equal.
    for (size_t at = text.find(quotedFrom); at != std::string::npos;
         at = text.find(quotedFrom, at + quotedTo.size()))
        text.replace(at, quotedFrom.size(), quotedTo);
    return text;
}

// Premiere ticks in one second.
constexpr int64_t kSecond = 254016000000;

// `xml` with the first `from` after `anchor` replaced by `to`.
std::string replacedAfter(std::string xml, const std::string& anchor, const std::string& from,
                          const std::string& to) {
    // The anchor, mostly a start tag with its ObjectID, picks the element, and the first `from`
    // behind it is changed. The search does not stop at the element's end: if the element lacks
    // the text, a later element's would be taken, so `from` must be known to stand in the wanted
    // one.
    const size_t start = xml.find(anchor);
    const size_t at = start == std::string::npos ? start : xml.find(from, start);
    // A missing anchor or text fails the test here and returns the XML as it was. Without this, a
    // case could go on to pass on a project that was not edited.
    EXPECT_NE(at, std::string::npos) << anchor << " " << from;
    if (at != std::string::npos)
        xml.replace(at, from.size(), to);
    return xml;
}

// The text is read up to its first NUL, being passed as a C string. A syntax error is recorded
// with the whole text, but the caller goes on with a document that holds no object.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Indented text of a JSON value for failure messages, since gtest cannot show a rapidjson value in
// readable form.
std::string printed(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Returns a reference into the document, so the trim test can alter its expected report through
// it. The key must exist: rapidjson's operator[] asserts on a missing member.
rapidjson::Value& trackItemInfos(rapidjson::Document& analysis, const std::string& key) {
    return analysis["TrackItemInfos"][key.c_str()]["PrProjXMLInfos"];
}

// `fields` is pasted in as JSON text and must hold at least one member, or the comma before it
// makes the action invalid. Kind "fixKeyFrames_trackItem", key "99" and fields "ticksShift": 5
// give {"action": "fixKeyFrames_trackItem", "itemID": "99", "ticksShift": 5}.
std::string trackItemAction(const char* kind, const std::string& key, const std::string& fields) {
    return "{\"action\": \"" + std::string(kind) + "\", \"itemID\": \"" + key + "\", " + fields + "}";
}

// Each refusal has its own message on the error stream and prints no progress. Too few arguments
// exit with 2, bad files with 1.
TEST_F(ReplaceMediaAndFixPrprojCommand, RefusedCommandLines) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    writeFile(path("broken.json"), "{\"k\": [");
    writeFile(path("actions.json"), "{\"k\": []}");
    // The first case gives three arguments, which with the switch makes four. The last has inputs
    // that succeed elsewhere with four arguments; only its fifth one, "test", makes it end at the
    // XML stream.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{path("in.prproj"), path("out.prproj"), path("actions.json")},
         2,
         "Impossible to call command_replaceMediaAndFixPrproj with less than 5 parameters"},
        {{path("none.prproj"), path("out.prproj"), path("actions.json"), path("result.json")},
         1,
         "Prproj File Input does not exist"},
        {{path("in.prproj"), path("out.prproj"), path("broken.json"), path("result.json")},
         1,
         "Error Reading Json : Error JSON Syntax"},
        {{path("in.prproj"), path("out.prproj"), path("none.json"), path("result.json")},
         1,
         "Error Reading Json : Not Found"},
        {{path("in.prproj"), path("out.prproj"), path("actions.json"), path("result.json"), "test"},
         1,
         "Impossible to open in XML Stream"},
    };
    for (const auto& c : cases) {
        const dmtest::ProcessOutput output = run(c.args);
        EXPECT_EQ(output.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(output.err, c.err);
        EXPECT_EQ(output.out, "") << c.err;
    }
    // Checked once after the loop: the cases share the folder and nothing is cleared between them,
    // so a file left by any of them is still found here.
    EXPECT_EQ(readFile(path("in.prproj")), readFile(dmtest::kRealProject));
    EXPECT_FALSE(exists(path("out.prproj")));
    EXPECT_FALSE(exists(path("result.json")));
}

// The cache's XML copies are outputs too: a project stored under their names is refused, not removed.
TEST_F(ReplaceMediaAndFixPrprojCommand, OutputsThatNameAnInputOrAnotherOutputAreRefused) {
    const std::string cache = home.path() + "/Library/Application Support/Tessivane/Dunmarrow/Cache";
    // The names the command gives its two XML copies. They must match the command's exactly, or
    // the cases below would clash with nothing.
    const std::string extracted = cache + "/replaceMediaAndFixPrproj_xmlExtractedFile";
    const std::string corrected = cache + "/replaceMediaAndFixPrproj_xmlCorrected";
    std::filesystem::create_directories(cache);
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    // Whole projects are put under the cache names, so that a copy which is removed or overwritten
    // shows in the byte comparison after each case.
    std::filesystem::copy_file(dmtest::kRealProject, extracted);
    std::filesystem::copy_file(dmtest::kRealProject, corrected);
    // A second name for the same file: the two paths differ as text, so a comparison of path
    // strings would miss that writing one destroys the other.
    std::filesystem::create_hard_link(path("in.prproj"), path("hard.prproj"));
    writeFile(path("actions.json"), "{\"k\": []}");
    std::filesystem::create_symlink(path("actions.json"), path("soft.json"));
    // "lnk" points to a/b, so "lnk/../new.prproj" is a/new.prproj and not new.prproj beside the
    // link. Dropping "lnk/.." as text would give the wrong folder and miss the clash.
    std::filesystem::create_directories(path("a/b"));
    std::filesystem::create_directory_symlink(path("a/b"), path("lnk"));
    const std::string in = path("in.prproj");
    const std::string actions = path("actions.json");
    // Gives a role and a path as the messages print them, for instance OUT "/tmp/x.prproj".
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    // The texts lack the leading "Output ", which the check adds. Messages name the paths as they
    // were given, unresolved, as with "lnk/../new.prproj". The case with "test" shows that the
    // fifth argument does not switch the check off. In the "lnk" case neither file exists yet, so
    // the clash has to be found from folder and name, not from an existing file.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{in, in, actions, path("result.json")}, named("OUT", in) + " names input " + named("IN", in)},
        {{in, path("hard.prproj"), actions, path("result.json")},
         named("OUT", path("hard.prproj")) + " names input " + named("IN", in)},
        {{in, path("out.prproj"), actions, in}, named("RESULT", in) + " names input " + named("IN", in)},
        {{in, path("out.prproj"), actions, path("out.prproj")},
         named("RESULT", path("out.prproj")) + " names output " + named("OUT", path("out.prproj"))},
        {{in, path("out.prproj"), actions, actions},
         named("RESULT", actions) + " names input " + named("ACTIONS", actions)},
        {{in, path("soft.json"), actions, path("result.json")},
         named("OUT", path("soft.json")) + " names input " + named("ACTIONS", actions)},
        {{extracted, path("out.prproj"), actions, path("result.json")},
         named("XML copy", extracted) + " names input " + named("IN", extracted)},
        {{corrected, path("out.prproj"), actions, path("result.json")},
         named("corrected XML copy", corrected) + " names input " + named("IN", corrected)},
        {{in, extracted, actions, path("result.json")},
         named("OUT", extracted) + " names output " + named("XML copy", extracted)},
        {{in, path("out.prproj"), actions, corrected, "test"},
         named("RESULT", corrected) + " names output " + named("corrected XML copy", corrected)},
        // "lnk/.." is the folder above the link's target, as the kernel reads it.
        {{in, path("lnk/../new.prproj"), actions, path("a/new.prproj")},
         named("RESULT", path("a/new.prproj")) + " names output " + named("OUT", path("lnk/../new.prproj"))},
    };
    for (const auto& c : cases) {
        const dmtest::ProcessOutput output = run(c.args);
        // This refusal has an exit code of its own, apart from the 1 and 2 of the other failures.
        EXPECT_EQ(output.exitCode, 251) << c.err;
        EXPECT_EQ(output.err, "Output " + c.err);
        EXPECT_EQ(output.out, "") << c.err;
        // Run after each case, since a later case needs the same three files whole as its input.
        for (const std::string& project : {in, extracted, corrected})
            EXPECT_EQ(readFile(project), readFile(dmtest::kRealProject)) << c.err << project;
        EXPECT_EQ(readFile(actions), "{\"k\": []}") << c.err;
        EXPECT_FALSE(exists(path("out.prproj"))) << c.err;
        EXPECT_FALSE(exists(path("result.json"))) << c.err;
        // This is also the file that "lnk/../new.prproj" names, so one check covers both outputs
        // of that case.
        EXPECT_FALSE(exists(path("a/new.prproj"))) << c.err;
    }
}

// A FIFO would block the read forever: it is refused as a file that cannot be read.
TEST_F(ReplaceMediaAndFixPrprojCommand, AFifoGivenAsAnInputIsRefused) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    writeFile(path("actions.json"), "{\"k\": []}");
    // `projectIsFifo` decides which of the two inputs is the FIFO; the other is a good file, so
    // the message can only come from the FIFO. For the actions it is "Error Reading", where a
    // missing file gives "Not Found".
    const struct {
        const char* name;
        bool projectIsFifo;
        std::string err;
    } cases[] = {
        {"project", true, "Can not open PrProj file : " + path("fifo")},
        {"actions", false, "Error Reading Json : Error Reading"},
    };
    for (const auto& c : cases) {
        dmtest::WatchedFifo fifo(path("fifo"));
        const dmtest::ProcessOutput output =
            run({c.projectIsFifo ? fifo.path() : path("in.prproj"), path("out.prproj"),
                 c.projectIsFifo ? path("actions.json") : fifo.path(), path("result.json")});

        // Asked after the run has ended. A released FIFO means that the command was stuck on it,
        // which the exit code and message alone might not show.
        EXPECT_FALSE(fifo.released()) << c.name << ": the command blocked on the FIFO";
        EXPECT_EQ(output.exitCode, 1) << c.name;
        EXPECT_EQ(output.err, c.err) << c.name;
        EXPECT_EQ(output.out, "") << c.name;
        EXPECT_FALSE(exists(path("out.prproj"))) << c.name;
        EXPECT_FALSE(exists(path("result.json"))) << c.name;
        // Both cases use the same path, so the name has to be free again before the next FIFO is
        // made.
        std::filesystem::remove(fifo.path());
    }
}

// The action file is an object of named lists. With no name in it there is no work: exit code 0,
// no progress and neither file. A name with an empty list is different and does write both files,
// see AKeyWithoutActionsCopiesTheProjectUnchanged.
TEST_F(ReplaceMediaAndFixPrprojCommand, AnEmptyActionFileWritesNothing) {
    const dmtest::ProcessOutput output = rewrite("{}");

    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "");
    EXPECT_FALSE(exists(path("out.prproj")));
    EXPECT_FALSE(exists(path("result.json")));
}

// The panel's use of the rewrite after a trim: every track item of one project item, named by the key the
// analysis gave it, moves back by the earliest in point among them (its frame hold too), and the medium,
// when there is one, becomes the trimmed file. Real projects name their track items by ObjectID only.
TEST_F(ReplaceMediaAndFixPrprojCommand, TrackItemsNamedAsTheAnalysisNamesThemMoveOntoTheTrimmedMedium) {
    // One second behind the saved in point of clip 132: 914456685542400 + 254016000000 =
    // 914710701542400. Hold and in point move by the same offset, so this one second has to remain
    // between them.
    const std::string holdStart = std::to_string(914456685542400 + kSecond);
    // A null `edit` means the real project as saved; an empty `medium` means that no file is
    // replaced. `actionCount` is one replacement plus one move for the audio cases, and two moves
    // plus one hold for the adjustment layer.
    const struct {
        const char* name;
        std::function<std::string(std::string)> edit;
        const char* projectItem;
        std::string medium;
        size_t actionCount;
    } cases[] = {
        {"audio medium as saved", nullptr, "1000017", kOvertureAudio, 2},
        {"audio medium used from 10 s",
         [](std::string xml) {
             // Moves the clip's in point from 0 to 2540160000000 ticks. The saved clip starts at
             // 0, so without this case the audio would only be tested with an offset of 0, where
             // nothing moves.
             return replacedAfter(xml, "<AudioClip ObjectID=\"121\"", "<InPoint>0</InPoint>",
                                  "<InPoint>" + std::to_string(10 * kSecond) + "</InPoint>");
         },
         "1000017", kOvertureAudio, 2},
        {"adjustment layer on two video tracks, one holding a frame",
         [&holdStart](std::string xml) {
             // Adds the hold directly behind the clip's out point. Only this clip gets one, so of
             // the two track items just one needs the extra hold action.
             return replacedAfter(xml, "<VideoClip ObjectID=\"132\"", "</OutPoint>\n",
                                  "</OutPoint>\n\t\t\t<FrameHold>1</FrameHold>\n\t\t\t<FrameHoldStart>" +
                                      holdStart + "</FrameHoldStart>\n");
         },
         "1000010", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = c.edit ? editedRealProject(c.edit) : dmtest::kRealProject;
        const std::string beforeText = analysis(project, true);
        // Not const, because trackItemInfos takes a document it may change.
        rapidjson::Document before = parsed(beforeText);
        std::vector<std::string> keys;
        for (const auto& key :
             before["ProjectItemInfos"][c.projectItem]["PrProjXMLInfos"]["trackItemNodeIdList"].GetArray())
            keys.emplace_back(key.GetString());
        // With no keys the minimum below would stay at INT64_MAX and the loops would test nothing.
        ASSERT_FALSE(keys.empty());
        int64_t offset = INT64_MAX;
        // The smallest in point of all the items. Subtracting it from each keeps their distances:
        // in points at 5 s and 8 s become 0 and 3 s, and none goes below 0.
        for (const std::string& key : keys)
            offset = std::min(offset, trackItemInfos(before, key)["inPoint"].GetInt64());

        const std::string trimmed = "/Trimmed/" + std::filesystem::path(c.medium).filename().string();
        std::vector<std::string> actions;
        if (!c.medium.empty())
            actions.push_back(replaceAction(c.medium, trimmed));
        // The expected report is the report from before with only the asked changes made in it.
        // Anything else the command alters therefore shows up as a difference.
        rapidjson::Document expected =
            parsed(c.medium.empty() ? beforeText : replacedAll(beforeText, c.medium, trimmed));
        for (const std::string& key : keys) {
            rapidjson::Value& moved = trackItemInfos(expected, key);
            // In and out points move by the same amount, so the length used on the timeline stays
            // as it was.
            const int64_t in = moved["inPoint"].GetInt64() - offset;
            const int64_t out = moved["outPoint"].GetInt64() - offset;
            actions.push_back(
                trackItemAction("setTrackItemInfos", key,
                                "\"setInOutPoints\": true, \"trackItemInPoint\": " + std::to_string(in) +
                                    ", \"trackItemOutPoint\": " + std::to_string(out)));
            moved["inPoint"].SetInt64(in);
            moved["outPoint"].SetInt64(out);
            // The report has this member only for items that hold a frame; a hold action for the
            // others would not belong to the trim.
            if (!moved.HasMember("frameHold"))
                continue;
            const int64_t hold = moved["frameHold"].GetInt64() - offset;
            actions.push_back(trackItemAction("fixHoldFrame_trackItem", key,
                                              "\"input_file\": \"" + c.medium +
                                                  "\", \"newHoldFrame\": " + std::to_string(hold)));
            moved["frameHold"].SetInt64(hold);
        }
        // Pins the number of items and holds found. If the report lost one, both the actions and
        // the expectation would shrink with it and the case would pass while testing less.
        ASSERT_EQ(actions.size(), c.actionCount);
        std::string list;
        for (const std::string& action : actions)
            list += (list.empty() ? "" : ", ") + action;

        const dmtest::ProcessOutput output = rewrite("{\"trim\": [" + list + "]}", project);

        ASSERT_EQ(output.exitCode, 0) << output.err;
        EXPECT_EQ(output.err, "");
        const rapidjson::Document result = parsed(readFile(path("result.json")));
        // One echo for each action; a dropped one would otherwise go unnoticed, as the loop looks
        // only at those present.
        ASSERT_EQ(result["trim"].Size(), actions.size());
        for (const auto& echoed : result["trim"].GetArray())
            EXPECT_TRUE(echoed["success"].GetBool()) << printed(echoed);
        const rapidjson::Document after = parsed(analysis(path("out.prproj"), true));
        // Equal counts, with each expected table found below, leave no room for an extra one.
        // rapidjson compares objects without regard to the order of members, but arrays in order.
        EXPECT_EQ(after.MemberCount(), expected.MemberCount());
        for (const auto& part : expected.GetObject()) // the tables, whose members may come in any order
            EXPECT_TRUE(after.HasMember(part.name) && after[part.name] == part.value)
                << part.name.GetString() << "\n"
                << printed(after);
    }
}

// The real project with an effect of two keyframed parameters added to the adjustment layer's item 99;
// `keyframes` gives each parameter's keyframes.
std::string withKeyframedEffect(std::string xml, const std::vector<std::string>& keyframes) {
    // Hooks object 5000 into chain 117 by reference; the object itself is added further down. The
    // tabs and line breaks are part of the match and of the expected text, which is later compared
    // with the output character by character.
    xml = replacedAfter(xml, "<VideoComponentChain ObjectID=\"117\"", "\t\t<ComponentChain Version=\"3\">\n",
                        "\t\t<ComponentChain Version=\"3\">\n\t\t\t<Components Version=\"1\">\n"
                        "\t\t\t\t<Component Index=\"0\" ObjectRef=\"5000\"/>\n\t\t\t</Components>\n");
    std::string effect =
        "\t<VideoFilterComponent ObjectID=\"5000\" Version=\"9\">\n\t\t<Component Version=\"7\">\n"
        "\t\t\t<Params Version=\"1\">\n";
    std::string params;
    // The parameters get the IDs 5001, 5002 and so on, with ParameterID 1, 2 and so on. They and
    // 5000 must not be in use in the real project, or the references would be ambiguous.
    for (size_t i = 0; i < keyframes.size(); ++i) {
        const std::string id = std::to_string(5001 + i);
        effect += "\t\t\t\t<Param Index=\"" + std::to_string(i) + "\" ObjectRef=\"" + id + "\"/>\n";
        params += "\t<VideoComponentParam ObjectID=\"" + id + "\" Version=\"10\">\n\t\t<ParameterID>" +
                  std::to_string(i + 1) + "</ParameterID>\n\t\t<Keyframes>" + keyframes[i] +
                  "</Keyframes>\n\t</VideoComponentParam>\n";
    }
    effect += "\t\t\t</Params>\n\t\t\t<ID>3</ID>\n\t\t</Component>\n\t</VideoFilterComponent>\n";
    // The effect and its parameters become siblings right behind the chain's end tag, not children
    // of it; the chain reaches them through their IDs.
    return replacedAfter(xml, "<VideoComponentChain ObjectID=\"117\"", "\t</VideoComponentChain>\n",
                         "\t</VideoComponentChain>\n" + effect + params);
}

// A trim that moves an item's in point, with the keyframe shift the panel asks for the same item: each
// keyframe of each parameter moves by the asked shift plus the in point's move, once.
TEST_F(ReplaceMediaAndFixPrprojCommand, AnAskedKeyframeShiftAndAMovedInPointAddUpOnceForEveryParameter) {
    // In and out point of track item 99 as saved. They are written out because the expected XML is
    // made by replacing exactly these digits.
    const int64_t in = 914456685542400;
    const int64_t out = 915719559955200;
    // Two keyframes for each of the two parameters, at 3 s and 4 s, and at 5 s and 6 s behind the
    // in point, less `shift`. The second pair lies after `out`, which is about 4.97 s behind `in`,
    // and has to move all the same.
    const auto keyframes = [in](int64_t shift) {
        std::vector<std::string> lists;
        for (int64_t first : {3, 5})
            lists.push_back(std::to_string(in + first * kSecond - shift) + ",0.,0,0,0,0,0,0;" +
                            std::to_string(in + (first + 1) * kSecond - shift) + ",20.,0,0,0,0,0,0");
        return lists;
    };
    const std::string project =
        editedRealProject([&](std::string xml) { return withKeyframedEffect(xml, keyframes(0)); });
    // Two seconds in all: one asked by ticksShift and one from the in point's move. The first
    // parameter's keyframes go from 3 s and 4 s behind the old in point to 1 s and 2 s. A shift
    // added twice or left out for one parameter gives other digits.
    std::string expected = withKeyframedEffect(inflated(dmtest::kRealProject), keyframes(2 * kSecond));
    expected = replacedAfter(expected, "<VideoClip ObjectID=\"132\"", std::to_string(in),
                             std::to_string(in - kSecond));
    expected = replacedAfter(expected, "<VideoClip ObjectID=\"132\"", std::to_string(out),
                             std::to_string(out - kSecond));

    // The keyframe action stands before the move of the in point, so its shift has to take in an
    // action that comes later in the list.
    const dmtest::ProcessOutput output = rewrite(
        "{\"g\": [" +
            trackItemAction("fixKeyFrames_trackItem", "99", "\"ticksShift\": " + std::to_string(kSecond)) +
            ", " +
            trackItemAction(
                "setTrackItemInfos", "99",
                "\"setInOutPoints\": true, \"trackItemInPoint\": " + std::to_string(in - kSecond) +
                    ", \"trackItemOutPoint\": " + std::to_string(out - kSecond)) +
            "]}",
        project);

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    // The complete XML is compared, so nothing but the keyframe times and the two points may have
    // changed.
    EXPECT_EQ(inflated(path("out.prproj")), expected);
    const rapidjson::Document result = parsed(readFile(path("result.json")));
    ASSERT_EQ(result["g"].Size(), 2u) << printed(result);
    // The echo gives the shift that was applied, 508032000000, not the 254016000000 that was asked
    // for.
    EXPECT_EQ(result["g"][0]["ticksShift"].GetDouble(), 2.0 * kSecond) << printed(result);
    for (const auto& echoed : result["g"].GetArray())
        EXPECT_TRUE(echoed["success"].GetBool()) << printed(echoed);
}

// Real projects keep a medium's earlier paths as child lines of its <Media> element.
TEST_F(ReplaceMediaAndFixPrprojCommand, RemovingTheMediaHistoryDropsExactlyTheHistoryLinesOfRealMedia) {
    // One medium gets two numbered lines, one of them with backslashes in its path, and the other
    // medium gets one, so removal has to handle several lines and several media.
    const std::string teaserHistory =
        "\t\t<MediaFileHistory0>/Volumes/Shoot/1. TEASER.mp4</MediaFileHistory0>\n"
        "\t\t<MediaFileHistory1>C:\\Footage\\1. TEASER.mp4</MediaFileHistory1>\n";
    const std::string overtureHistory =
        "\t\t<MediaFileHistory0>/Volumes/Sound/Obertura 1.wav</MediaFileHistory0>\n";
    // The title finds the medium, and the lines go in before its current path. The found text is
    // put back behind them, so taking the history out again gives the saved XML exactly.
    const std::string withHistory = editedRealProject([&](std::string xml) {
        xml = replacedAfter(xml, "<Title>1. TEASER.mp4</Title>\n", "\t\t<ActualMediaFilePath>",
                            teaserHistory + "\t\t<ActualMediaFilePath>");
        return replacedAfter(xml, "<Title>Obertura 1.wav</Title>\n", "\t\t<ActualMediaFilePath>",
                             overtureHistory + "\t\t<ActualMediaFilePath>");
    });

    const dmtest::ProcessOutput output =
        rewrite("{\"k\": [{\"action\": \"removeMediaHistory\"}]}", withHistory);

    ASSERT_EQ(output.exitCode, 0) << output.err;
    // Compared with the project that was not edited: a line too many or too few removed, or a
    // blank line left behind, fails. This relies on the real project having no history lines of
    // its own.
    EXPECT_EQ(inflated(path("out.prproj")), inflated(dmtest::kRealProject));
}

// An empty list still makes a full rewrite with progress, an output and a result. The projects are
// compared inflated, because the same XML can be compressed to different bytes.
TEST_F(ReplaceMediaAndFixPrprojCommand, AKeyWithoutActionsCopiesTheProjectUnchanged) {
    const dmtest::ProcessOutput output = rewrite("{\"k\": []}");

    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    EXPECT_TRUE(onlyProgressLines(output.out)) << output.out;
    EXPECT_EQ(inflated(path("out.prproj")), inflated(dmtest::kRealProject));
    EXPECT_EQ(readFile(path("result.json")), "{\n    \"k\": []\n}");
}

// This action belongs to no single medium, so its outcome is not listed under its key, which stays
// as an empty list, but under "global". It counts as a success even on the real project, which has
// no history to remove.
TEST_F(ReplaceMediaAndFixPrprojCommand, RemovingTheMediaHistoryAloneReportsItsGlobalSuccess) {
    const dmtest::ProcessOutput output = rewrite("{\"k\": [{\"action\": \"removeMediaHistory\"}]}");

    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(readFile(path("result.json")), "{\n    \"k\": [],\n    \"global\": [\n        {\n"
                                             "            \"action\": \"removeMediaHistory\",\n"
                                             "            \"success\": true\n        }\n    ]\n}");
    EXPECT_TRUE(exists(path("out.prproj")));
}

// The result's folder does not exist. The output project could have been written, but it must not
// be left without a result. rewrite() is not used, as it fixes the result's path.
TEST_F(ReplaceMediaAndFixPrprojCommand, AResultFileThatCannotBeWrittenFailsTheRun) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    writeFile(path("actions.json"), "{\"k\": []}");

    const dmtest::ProcessOutput output =
        run({path("in.prproj"), path("out.prproj"), path("actions.json"), path("missing/result.json")});

    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.err, "Impossible to write JSON Result File : Error Writing");
    EXPECT_FALSE(exists(path("out.prproj")));
}

// A keyframe whose time is no number cannot be shifted: the rewrite throws.
TEST_F(ReplaceMediaAndFixPrprojCommand, AnExceptionOfTheRewriteEndsTheRunWithItsMessage) {
    // The smallest project that leads from the item to the bad keyframe: item, master clip "mc",
    // chain "chain", effect "fx", parameter "kv". The first keyframe has the good time 5 and the
    // second has "x", so the failure comes in the middle of a list.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                            "<PremiereData Version=\"3\">\n"
                            "\t<VideoComponentParam ObjectID=\"kv\" ClassID=\"c\" Version=\"1\">\n"
                            "\t\t<Keyframes>5,1.,0;x,1.,0</Keyframes>\n"
                            "\t</VideoComponentParam>\n"
                            "\t<VideoFilterComponent ObjectID=\"fx\" ClassID=\"c\" Version=\"1\">\n"
                            "\t\t<Component Version=\"7\">\n\t\t<Params Version=\"1\">\n"
                            "\t\t<Param Index=\"0\" ObjectRef=\"kv\"/>\n\t\t</Params>\n\t\t</Component>\n"
                            "\t</VideoFilterComponent>\n"
                            "\t<VideoComponentChain ObjectID=\"chain\" ClassID=\"c\" Version=\"1\">\n"
                            "\t\t<ComponentChain Version=\"3\">\n\t\t<Components Version=\"1\">\n"
                            "\t\t<Component Index=\"0\" ObjectRef=\"fx\"/>\n"
                            "\t\t</Components>\n\t\t</ComponentChain>\n"
                            "\t</VideoComponentChain>\n"
                            "\t<MasterClip ObjectUID=\"mc\" ClassID=\"c\" Version=\"1\">\n"
                            "\t\t<VideoComponentChain ObjectRef=\"chain\"/>\n"
                            "\t</MasterClip>\n"
                            "\t<ClipProjectItem ObjectUID=\"item\" ClassID=\"c\" Version=\"1\">\n"
                            "\t\t<MasterClip ObjectURef=\"mc\"/>\n"
                            "\t</ClipProjectItem>\n"
                            "</PremiereData>\n";
    writeFile(path("in.xml"), xml);
    ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(path("in.xml"), path("in.prproj")).isError);
    writeFile(
        path("actions.json"),
        "{\"k\": [{\"action\": \"fixKeyFrames_projectItem\", \"itemID\": \"item\", \"ticksShift\": 5}]}");

    const dmtest::ProcessOutput output =
        run({path("in.prproj"), path("out.prproj"), path("actions.json"), path("result.json")});

    EXPECT_EQ(output.exitCode, 1);
    // The message names the parameter's ID, the end of the chain of references, which shows that
    // the rewrite followed it all the way from the item.
    EXPECT_EQ(output.err, "First element in keyframe is not number for keyframe ID kv");
    EXPECT_FALSE(exists(path("out.prproj")));
    EXPECT_FALSE(exists(path("result.json")));
}

// The third path is not in the project. That action is echoed with success false, while the run
// still exits with 0 and makes the other two replacements.
TEST_F(ReplaceMediaAndFixPrprojCommand, ReplacingEveryMediumKeepsTheUsedRangesAndEchoesEachOutcome) {
    const std::string teaser = "/Trimmed/1. TEASER.mp4";
    const std::string overture = "/Trimmed/Obertura 1.wav";
    const dmtest::ProcessOutput output = rewrite(
        "{\"media\": [" + replaceAction(kTeaser, teaser) + ", " + replaceAction(kOvertureAudio, overture) +
        ", " + replaceAction("/Users/nobody/missing.mov", "/Trimmed/missing.mov") + "]}");

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(output.err, "");
    // One echoed action as the result file prints it, with four spaces for each level and a fixed
    // order of members. The file is compared as text, so both are part of what is tested.
    const auto echo = [](const std::string& from, const std::string& to, bool success) {
        return "        {\n            \"action\": \"replaceMediaPath\",\n"
               "            \"projectItemID\": \"noProjectItem\",\n"
               "            \"input_file\": \"" +
               from + "\",\n            \"output_file\": \"" + to +
               "\",\n            \"success\": " + (success ? "true" : "false") + "\n        }";
    };
    EXPECT_EQ(readFile(path("result.json")),
              "{\n    \"media\": [\n" + echo(kTeaser, teaser, true) + ",\n" +
                  echo(kOvertureAudio, overture, true) + ",\n" +
                  echo("/Users/nobody/missing.mov", "/Trimmed/missing.mov", false) + "\n    ]\n}");

    const std::string before = analysis(path("in.prproj"));
    const std::string after = analysis(path("out.prproj"));
    // If the report did not name the medium, replacing its path would change nothing and the
    // comparison below would prove little.
    ASSERT_NE(before.find(kTeaser), std::string::npos);
    // Equal as text once the paths are exchanged, so the used ranges and everything else in the
    // report are the same for both projects.
    EXPECT_EQ(after, replacedAll(replacedAll(before, kTeaser, teaser), kOvertureAudio, overture));
}

// Action files the reader would misread or not survive are syntax errors; nothing is written.
TEST_F(ReplaceMediaAndFixPrprojCommand, ActionsTheReaderCannotReadExactlyAreASyntaxError) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    // In order: nesting 131000 deep, which could exhaust the stack of a recursive reader; a NUL
    // behind 9 characters of valid JSON, with the length 17 given because the string would
    // otherwise end there; an escaped NUL that would cut the output path down to the input
    // project's own name; and two numbers beyond the largest double, about 1.8e308.
    const std::string actions[] = {
        std::string(131000, '[') + std::string(131000, ']'),
        std::string("{\"k\": []}\0{\"k\": [", 17),
        "{\"k\": [" + replaceAction(kTeaser, path("in.prproj") + "\\u0000.bak") + "]}",
        "{\"k\": [{\"action\": \"fixKeyFrames_projectItem\", \"itemID\": \"i\", \"ticksShift\": " +
            std::string(100, '1') + "e308}]}",
        "{\"k\": [{\"action\": \"fixKeyFrames_projectItem\", \"itemID\": \"i\", \"ticksShift\": "
        "4.363331e308}]}",
    };
    for (const std::string& content : actions) {
        // The first text has 262000 characters, far too many for a failure message.
        const std::string label = content.substr(0, 60);
        writeFile(path("actions.json"), content);
        const dmtest::ProcessOutput output =
            run({path("in.prproj"), path("out.prproj"), path("actions.json"), path("result.json")});
        EXPECT_EQ(output.exitCode, 1) << label;
        EXPECT_EQ(output.out, "") << label;
        EXPECT_EQ(output.err, "Error Reading Json : Error JSON Syntax") << label;
        EXPECT_FALSE(exists(path("out.prproj"))) << label;
        EXPECT_FALSE(exists(path("result.json"))) << label;
    }
    EXPECT_EQ(readFile(path("in.prproj")), readFile(dmtest::kRealProject));
}

// Valid gzip of what is not a project is the conversion error; it is never written out as a project.
TEST_F(ReplaceMediaAndFixPrprojCommand, ContentThatIsNotAProjectIsAConversionError) {
    writeFile(path("actions.json"), "{\"k\": []}");
    // `missing` says what each text lacks, and the expected message is built from it and the path.
    for (const dmtest::NonProjectText& c : dmtest::nonProjectTexts(inflated(dmtest::kRealProject))) {
        writeFile(path("content.xml"), c.text);
        // The converter compresses any text without asking whether it is a project, so this must
        // succeed: the error has to come from the command when it reads the file.
        ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(path("content.xml"), path("in.prproj")).isError);
        // Kept from before the run, since in.prproj is made anew for each text and has no other
        // copy to compare with.
        const std::string project = readFile(path("in.prproj"));
        const dmtest::ProcessOutput output =
            run({path("in.prproj"), path("out.prproj"), path("actions.json"), path("result.json")});
        EXPECT_EQ(output.exitCode, 1) << c.missing;
        EXPECT_EQ(output.out, "") << c.missing;
        EXPECT_EQ(output.err, dmtest::notAProjectMessage(c.missing, path("in.prproj")));
        EXPECT_FALSE(exists(path("out.prproj"))) << c.missing;
        EXPECT_FALSE(exists(path("result.json"))) << c.missing;
        EXPECT_EQ(readFile(path("in.prproj")), project) << c.missing;
    }
}

// The result is valid UTF-8 whatever bytes an action's path holds; the input project is not changed.
TEST_F(ReplaceMediaAndFixPrprojCommand, InvalidUtf8OfAnActionIsRepairedInTheResult) {
    // The byte FF occurs nowhere in valid UTF-8. It does not make the run fail: the result has
    // U+FFFD in its place, the bytes EF BF BD. In the literals the "s" that follows ends the hex
    // escape, as it is no hex digit.
    const dmtest::ProcessOutput output =
        rewrite("{\"media\": [" + replaceAction(kTeaser, "/Trimmed/te\xFFser.mp4") + "]}");

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_EQ(readFile(path("result.json")),
              "{\n    \"media\": [\n        {\n"
              "            \"action\": \"replaceMediaPath\",\n"
              "            \"projectItemID\": \"noProjectItem\",\n"
              "            \"input_file\": \"" +
                  kTeaser +
                  "\",\n"
                  "            \"output_file\": \"/Trimmed/te\xEF\xBF\xBDser.mp4\",\n"
                  "            \"success\": true\n        }\n    ]\n}");
}

} // namespace

// The result describes the output project, so it appears only with it: an output project that cannot
// be put in place leaves an earlier result as it was (or, once the project is in place, neither file),
// and no copy of the project in the cache.
TEST_F(ReplaceMediaAndFixPrprojCommand, AResultIsWrittenOnlyWithItsOutputProject) {
    // Permission bits do not stop root from writing, so the read-only case would not fail as
    // expected.
    const bool root = geteuid() == 0;
    const std::string outStream = "Error when convertingXML to Prproj - Impossible to open the out stream";
    // `out` and `result` are relative to the work folder. `prepare` puts the obstacle in place
    // after the folder has been rebuilt; `earlierResultKept` is false only where `prepare` itself
    // replaces the earlier result by a folder.
    const struct {
        const char* name;
        std::string out;
        std::string result;
        std::function<void()> prepare;
        std::string err;
        bool earlierResultKept;
    } cases[] = {
        {"output project is a folder", "res/out.prproj", "res/result.json",
         [this] { std::filesystem::create_directory(path("res/out.prproj")); },
         "Impossible to write " + path("res/out.prproj") + " : Is a directory", true},
        {"output project in a missing folder", "missing/out.prproj", "res/result.json", [] {}, outStream,
         true},
        {"output project in a read-only folder", "locked/out.prproj", "res/result.json",
         [this] {
             std::filesystem::create_directory(path("locked"));
             // Read and execute without write: the folder can be entered and listed, but no file
             // can be made in it.
             std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
         },
         outStream, true},
        {"result is a folder", "res/out.prproj", "res/result.json",
         [this] {
             // The earlier result has to go first, as a folder cannot take the name of an existing
             // file. This is the one case where the project could be put in place and has to be
             // taken away again.
             std::filesystem::remove(path("res/result.json"));
             std::filesystem::create_directory(path("res/result.json"));
         },
         "Impossible to write " + path("res/result.json") + " : Is a directory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (root && std::string(c.out).rfind("locked/", 0) == 0)
            continue; // root writes into any folder
        // Removes the work folder itself as well; create_directories makes it again together with
        // "res". Each case thus starts without the obstacles of the one before.
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directories(path("res"));
        std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
        writeFile(path("actions.json"), "{\"k\": [{\"action\": \"removeMediaHistory\"}]}");
        writeFile(path("res/result.json"), "earlier");
        c.prepare();

        const dmtest::ProcessOutput output =
            run({path("in.prproj"), path(c.out), path("actions.json"), path(c.result)});
        // Write permission comes back before the checks and the next clean-up, which could not
        // delete files from a read-only folder.
        if (std::filesystem::exists(path("locked")))
            std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_all);

        EXPECT_EQ(output.exitCode, 1);
        EXPECT_EQ(output.err, c.err);
        // More than ten progress lines show that the rewrite was well under way, so the failure
        // comes from placing the outputs and not from the inputs.
        EXPECT_TRUE(onlyProgressLines(output.out));
        EXPECT_EQ(readFile(path("in.prproj")), readFile(dmtest::kRealProject));
        if (c.earlierResultKept)
            EXPECT_EQ(readFile(path("res/result.json")), "earlier");
        else
            EXPECT_TRUE(std::filesystem::is_directory(path("res/result.json")));
        // Not a plain check for existence: in the first case the path is a folder, which has to
        // stay.
        EXPECT_FALSE(std::filesystem::is_regular_file(path(c.out)));
        const std::string cache = home.path() + "/Library/Application Support/Tessivane/Dunmarrow/Cache";
        EXPECT_FALSE(exists(cache + "/replaceMediaAndFixPrproj_xmlExtractedFile"));
        EXPECT_FALSE(exists(cache + "/replaceMediaAndFixPrproj_xmlCorrected"));
        // Partial files have names that start with a dot, as in the leftovers test below, so none
        // may remain beside the outputs.
        for (const auto& entry : std::filesystem::directory_iterator(path("res")))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

// Partial XML in the cache and partial projects or results beside the outputs, of runs that no longer
// run, go before the run; a running process's (here this test's) stay.
TEST_F(ReplaceMediaAndFixPrprojCommand, LeftoversOfEndedRunsAreRemovedBeforeTheRun) {
    const std::string cache = home.path() + "/Library/Application Support/Tessivane/Dunmarrow/Cache";
    std::filesystem::create_directories(cache);
    // A partial file's name holds the ID of the process that made it, and that decides whether it
    // may go. This ID is of a process that has ended, the next one of this test, which is alive
    // while the command runs.
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string own = std::to_string(getpid());
    // One file in each folder the command writes to: the cache, and the work folder where
    // rewrite() puts the project and the result.
    const std::vector<std::string> leftovers = {cache + "/.qvtmp-" + dead + "-0",
                                                path(".qvtmp-" + dead + "-1")};
    const std::vector<std::string> live = {cache + "/.qvtmp-" + own + "-0", path(".qvtmp-" + own + "-1")};
    for (const std::string& file : leftovers)
        writeFile(file, "<?xml");
    for (const std::string& file : live)
        writeFile(file, "<?xml");

    const dmtest::ProcessOutput output = rewrite("{\"k\": []}");

    ASSERT_EQ(output.exitCode, 0) << output.err;
    for (const std::string& file : leftovers)
        EXPECT_FALSE(exists(file)) << file;
    // Without these a command that removes each file of this name pattern would pass too, and
    // would destroy the work of another run at the same time.
    for (const std::string& file : live)
        EXPECT_TRUE(exists(file)) << file;
}

// The output project is deflated while the corrected XML is written, block for block as from the
// finished file: it is byte for byte the project that deflating the corrected XML afterwards gives.
TEST_F(ReplaceMediaAndFixPrprojCommand, TheOutputProjectIsTheCorrectedXmlDeflatedExactly) {
    writeFile(path("actions.json"), "{\"k\": [{\"action\": \"removeMediaHistory\"}]}");
    const dmtest::ProcessOutput output =
        run({largeProject(), path("out.prproj"), path("actions.json"), path("result.json")});

    ASSERT_EQ(output.exitCode, 0) << output.err;
    EXPECT_TRUE(onlyProgressLines(output.out)) << output.out;
    // A run that succeeds leaves the corrected XML in the cache, which is what makes this
    // comparison possible.
    const std::string corrected = cacheFile("replaceMediaAndFixPrproj_xmlCorrected");
    // More than 2 MiB, so the XML spans many blocks. A small one could fit into a single block and
    // would not show whether the blocks are cut alike.
    ASSERT_GT(std::filesystem::file_size(corrected), 2u << 20);
    ASSERT_FALSE(prprojXMLConverter::convertXMLToPrproj(corrected, path("serial.prproj")).isError);
    // Bytes are compared here and not the inflated XML, since a different cut into blocks would
    // still inflate to the same text.
    EXPECT_EQ(readFile(path("out.prproj")), readFile(path("serial.prproj")));
}

// The rewrite reads the project while it is inflated: a conversion that fails after MBs of XML were read
// still prints no progress, writes no output and leaves no copy in the cache.
TEST_F(ReplaceMediaAndFixPrprojCommand, AProjectDamagedLateIsAConversionErrorWithoutProgress) {
    writeFile(path("actions.json"), "{\"k\": [{\"action\": \"removeMediaHistory\"}]}");
    // The generated project serves as the good original in memory; each case writes its damaged
    // bytes to a file of its own name.
    const std::string large = readFile(largeProject());
    for (const dmtest::DamagedProject& c : dmtest::lateDamages(large)) {
        writeFile(path("damaged.prproj"), c.bytes);
        const dmtest::ProcessOutput output =
            run({path("damaged.prproj"), path("out.prproj"), path("actions.json"), path("result.json")});
        EXPECT_EQ(output.exitCode, 1) << c.name;
        // Progress has to be held back until the whole project is known to inflate, as the damage
        // shows only late in the file.
        EXPECT_EQ(output.out, "") << c.name;
        EXPECT_EQ(output.err,
                  "PrProj File Input seems not to be a good archive file : " + path("damaged.prproj"));
        EXPECT_FALSE(exists(path("out.prproj"))) << c.name;
        EXPECT_FALSE(exists(path("result.json"))) << c.name;
        EXPECT_FALSE(exists(cacheFile("replaceMediaAndFixPrproj_xmlExtractedFile"))) << c.name;
        // Unlike after a run that succeeds, the corrected XML has to go too: it would be only part
        // of a project.
        EXPECT_FALSE(exists(cacheFile("replaceMediaAndFixPrproj_xmlCorrected"))) << c.name;
    }
}

// A FIFO or a device in the place of the output project or the result stays as it is: the run is
// refused before the project is read.
TEST_F(ReplaceMediaAndFixPrprojCommand, ADeviceOrFifoInAnOutputsPlaceStays) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    writeFile(path("actions.json"), "{\"k\": [{\"action\": \"removeMediaHistory\"}]}");
    for (const dmtest::SpecialFile kind : {dmtest::SpecialFile::Fifo, dmtest::SpecialFile::Device}) {
        // Both kinds in both places make four runs. The other output has a free name each time, so
        // the refusal is due to the special file alone.
        for (const char* special : {"out.prproj", "result.json"}) {
            const std::string label = dmtest::specialFileName(kind) + std::string(" as ") + special;
            std::filesystem::remove_all(path("res"));
            std::filesystem::create_directories(path("res"));
            ASSERT_TRUE(dmtest::makeSpecialFile(kind, path(std::string("res/") + special))) << label;
            // Taken after the special file is made and just before the run, so the comparison
            // covers the file itself, the inputs and any new name in the work folder.
            const auto before = dmtest::folderTree(work.path());

            const dmtest::ProcessOutput output = run(
                {path("in.prproj"), path("res/out.prproj"), path("actions.json"), path("res/result.json")});
            EXPECT_EQ(output.exitCode, 1) << label;
            EXPECT_EQ(output.out, "") << label;
            EXPECT_EQ(output.err,
                      "Impossible to write " + path(std::string("res/") + special) + " : Not a regular file")
                << label;
            EXPECT_TRUE(dmtest::folderTree(work.path()) == before)
                << label; // not printed: the project is large
        }
    }
}

// After a crash a rename can survive while the data it names does not: the rewritten project and the
// result reach the disk before their names, and their names before the run ends.
TEST_F(ReplaceMediaAndFixPrprojCommand, OutputsReachTheDiskBeforeTheirNames) {
    std::filesystem::copy_file(dmtest::kRealProject, path("in.prproj"));
    writeFile(path("actions.json"), "{\"k\": [" + replaceAction(kTeaser, "/media/teaser.mov") + "]}");
    std::string trace;
    // Does not go through run(), because the trace needs its own launcher; the switch and the home
    // folder are therefore given here by hand.
    const dmtest::ProcessOutput output =
        dmtest::runTraced(dmtest::publishingCalls(), DM_DESKTOP_EXE,
                          {"-replaceMediaAndFixPrproj", path("in.prproj"), path("out.prproj"),
                           path("actions.json"), path("result.json")},
                          home.path(), &trace);
    ASSERT_EQ(output.exitCode, 0) << output.err;
    // The traced calls are searched for these two paths, and a path that got its name before its
    // data was synced, or whose name was not synced, would be listed. An empty list means that
    // both were published in the right order.
    EXPECT_EQ(dmtest::unsyncedPublications(trace, {path("out.prproj"), path("result.json")}),
              std::vector<std::string>{});
}
