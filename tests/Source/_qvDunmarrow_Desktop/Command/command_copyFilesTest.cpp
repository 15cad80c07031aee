#include "Command/command_copyFiles.h"

#include "support/TempDir.h"

#include "support/ExfatCard.h"
#include "support/FaultyFolders.h"
#include "support/FileContent.h"
#include "support/PausedRun.h"
#include "support/ProcessRunner.h"
#include "support/ProgressLines.h"
#include "support/SpecialFiles.h"
#include "support/SyscallTrace.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::readFile;

using dmtest::writeFile;

using dmtest::exists;
using dmtest::fileProgressLine;
using dmtest::kFirstCopyLine;

struct Output {
    int code;
    std::string out;
    std::string err;
};

Output run(const std::vector<qvUtf8String>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = command_copyFiles(args);
    Output output{code, testing::internal::GetCapturedStdout(), ""};
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

std::string unitJson(const std::string& from, const std::string& to, const std::string& flag = "") {
    return "{\"input_file\": \"" + from + "\", " + flag + "\"mediaStructureObject\": {\"outFilepath\": \"" +
           to + "\"}";
}

// One plan entry "cI" per element; an element's first (source, destination) pair is its medium, the rest
// its dependencies.
using PlannedUnits = std::vector<std::pair<std::string, std::string>>;
std::string planOfElements(const std::vector<PlannedUnits>& elements) {
    std::string plan = "{";
    for (size_t i = 0; i < elements.size(); ++i) {
        const PlannedUnits& units = elements[i];
        plan += (i ? ", \"c" : "\"c") + std::to_string(i) + "\": {\"internalActions\": [" +
                unitJson(units[0].first, units[0].second) + ", \"dependencies\": [";
        for (size_t k = 1; k < units.size(); ++k)
            plan += (k > 1 ? ", " : "") + unitJson(units[k].first, units[k].second) + "}";
        plan += "]}]}";
    }
    return plan + "}";
}

// The outcome of each item of a result, "ENTRY DESTINATION success DETAILS" (or "failure"), each element
// followed by its dependencies; destinations relative to folder.
std::vector<std::string> itemOutcomes(const std::string& result, const std::string& folder) {
    rapidjson::Document document;
    document.Parse(result.c_str());
    if (!document.IsObject())
        return {"not a JSON object: " + result};
    std::vector<std::string> outcomes;
    const auto add = [&](const std::string& entry, const rapidjson::Value& unit) {
        std::string destination = unit["output_file"].GetString();
        if (destination.rfind(folder + "/", 0) == 0)
            destination.erase(0, folder.size() + 1);
        outcomes.push_back(entry + " " + destination +
                           (unit["success"].GetBool() ? " success " : " failure ") +
                           unit["details"].GetString());
    };
    for (const auto& entry : document.GetObject()) {
        for (const auto& element : entry.value["internalActions"].GetArray()) {
            add(entry.name.GetString(), element);
            for (const auto& dependency : element["dependencies"].GetArray())
                add(entry.name.GetString(), dependency);
        }
    }
    return outcomes;
}

class CopyFilesCommand : public testing::Test {
protected:
    dmtest::TempDir dir;

    std::string path(const std::string& name) const { return dir.file(name); }

    Output runPlan(const std::string& plan) {
        writeFile(path("plan.json"), plan);
        return run({"-copyFiles", path("plan.json").c_str(), path("result.json").c_str()});
    }

    void media(const std::string& name, size_t size, mode_t mode) {
        writeFile(path(name), std::string(size, static_cast<char>('a' + name.size())));
        ASSERT_EQ(chmod(path(name).c_str(), mode), 0);
        const struct timespec times[2] = {{1600000000, 5}, {1600000000 + static_cast<time_t>(size), 500}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    }

    void expectCopied(const std::string& from, const std::string& to) {
        EXPECT_EQ(readFile(path(to)), readFile(path(from))) << to;
        struct stat source {};
        struct stat copy {};
        ASSERT_EQ(stat(path(from).c_str(), &source), 0);
        ASSERT_EQ(stat(path(to).c_str(), &copy), 0) << to;
        EXPECT_EQ(copy.st_mode, source.st_mode) << to;
        EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec) << to;
        EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << to;
    }

    // The folders of a card (mountCard puts a volume in place at card) get new numbers (renumber) while the
    // run is stopped within an earlier entry of many small copies onto a scratch volume: it prints more
    // progress lines than a pipe holds, so the run cannot pass that entry before it is stopped. The card's
    // element and its sidecar, whose folders still lead where they did when the plan was checked, are
    // copied. What the card holds after the run is kept in the folder card.
    void expectCopiedOntoARenumberedCard(const std::string& mountCard, const std::string& renumber) {
        for (const char* folder : {"spool", "card", "media"})
            std::filesystem::create_directory(path(folder));
        writeFile(path("media/a.mov"), "ELEMENT");
        writeFile(path("media/a.xmp"), "SIDECAR");
        // Each progress line takes at least 42 bytes, and a pipe holds 16 pages.
        const size_t spoolCopies = 16 * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 42 + 2;
        PlannedUnits spool;
        std::vector<std::string> spoolOutcomes;
        for (size_t i = 0; i < spoolCopies; ++i) {
            spool.emplace_back(path("spool/s"), path("spool/c" + std::to_string(i)));
            spoolOutcomes.push_back("c0 spool/c" + std::to_string(i) + " success ");
        }
        writeFile(path("plan.json"), planOfElements({spool,
                                                     {{path("media/a.mov"), path("card/DCIM/Proj/a.mov")},
                                                      {path("media/a.xmp"), path("card/Sidecars/a.xmp")}}}));
        const std::string folders = "card/DCIM/Proj card/Sidecars";
        const dmtest::MountSteps steps = {
            "mount -t tmpfs tmpfs spool\nprintf x >spool/s\n" + mountCard + "\nmkdir -p " + folders +
                "\nstat -c %d:%i " + folders + " >numbers",
            renumber + "\nstat -c %d:%i " + folders + " >>numbers",
            "mkdir spool/kept\ncp -a card/. spool/kept\numount card\ncp -a spool/kept/. card"};
        const dmtest::TempDir home;
        const dmtest::ProcessOutput output = dmtest::runPaused(
            steps, 2, DM_DESKTOP_EXE, {"-copyFiles", path("plan.json"), path("result.json")}, home.path(),
            dir.path());

        ASSERT_EQ(output.exitCode, 0) << output.err;
        const std::vector<std::string> numbers = dmtest::linesOf(readFile(path("numbers")));
        ASSERT_EQ(numbers.size(), 4u);
        EXPECT_NE(numbers[0], numbers[2]) << "the folder kept its number: nothing was tested";
        EXPECT_NE(numbers[1], numbers[3]) << "the folder kept its number: nothing was tested";
        const std::string last = fileProgressLine(1, "100");
        EXPECT_EQ(output.out.rfind(kFirstCopyLine, 0), 0u) << output.out;
        EXPECT_EQ(output.out.substr(output.out.size() - std::min(output.out.size(), last.size())), last);
        const std::vector<std::string> outcomes = itemOutcomes(readFile(path("result.json")), dir.path());
        ASSERT_EQ(outcomes.size(), spoolCopies + 2);
        EXPECT_EQ(std::vector<std::string>(outcomes.begin(), outcomes.end() - 2), spoolOutcomes);
        EXPECT_EQ(std::vector<std::string>(outcomes.end() - 2, outcomes.end()),
                  (std::vector<std::string>{"c1 card/DCIM/Proj/a.mov success ",
                                            "c1 card/Sidecars/a.xmp success "}));
        const std::map<std::string, std::string> card = {{"DCIM", "<folder>"},
                                                         {"DCIM/Proj", "<folder>"},
                                                         {"DCIM/Proj/a.mov", "ELEMENT"},
                                                         {"Sidecars", "<folder>"},
                                                         {"Sidecars/a.xmp", "SIDECAR"}};
        EXPECT_EQ(dmtest::folderTree(path("card")), card);
    }
};

// Plans run on new exFAT cards (one for each run), as cameras format them: a file system that ignores
// letter case by its own up-case table. Each card is given the tree of seed.
class CopyFilesOnACard : public CopyFilesCommand {
protected:
    const std::map<std::string, std::string> seed = {
        {"a.mov", "A"},       {"b.mov", "B"},      {"b.xmp", "B-SIDECAR"}, {"clip.mov", "CLIP"},
        {"Proj", "<folder>"}, {"Proj/p.mov", "P"}, {"out", "<folder>"}};
    const dmtest::TempDir home;

    void SetUp() override {
        const std::string unavailable = dmtest::ExfatCard::unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
        std::filesystem::create_directories(path("seed/Proj"));
        std::filesystem::create_directory(path("seed/out"));
        for (const auto& [name, content] : seed) {
            if (content != "<folder>")
                writeFile(path("seed/" + name), content);
        }
        std::filesystem::create_directory(path("card"));
    }

    std::string on(const std::string& name, const std::string& card = "card") const {
        return path(card) + "/" + name;
    }

    // The refusal of output as naming other, both on the card.
    std::string names(const std::string& output, const char* kind, const std::string& other) const {
        return "Output destination \"" + on(output) + "\" names " + kind + " \"" + on(other) + "\"";
    }

    // The plan run on new cards mounted at cards (folders of the test's own, made first), whose trees after
    // the run are kept in the folders kept + the card's place in cards.
    dmtest::ProcessOutput runOnNewCards(const std::vector<PlannedUnits>& elements, const std::string& kept,
                                        const std::vector<std::string>& cards = {"card"}) {
        std::vector<dmtest::ExfatCard::Card> mounted;
        for (size_t i = 0; i < cards.size(); ++i) {
            std::filesystem::create_directories(path(cards[i]));
            mounted.push_back({path("seed"), path(cards[i]), path(kept + std::to_string(i))});
        }
        writeFile(path("plan.json"), planOfElements(elements));
        return dmtest::ExfatCard::run(mounted, DM_DESKTOP_EXE,
                                      {"-copyFiles", path("plan.json"), path("result.json")}, home.path());
    }

    // The outcomes of the last run's items, destinations relative to folder, and the result file taken away.
    std::vector<std::string> takeOutcomes(const std::string& folder) {
        if (!exists(path("result.json")))
            return {"no result file"};
        const std::vector<std::string> outcomes = itemOutcomes(readFile(path("result.json")), folder);
        std::filesystem::remove(path("result.json"));
        return outcomes;
    }

    // Copied: each item's outcome (destinations relative to the card) and the card as it was given with
    // written added, as kept in the folder kept.
    void expectCopiedOnCard(const dmtest::ProcessOutput& output, const std::vector<std::string>& outcomes,
                            const std::string& kept, const std::map<std::string, std::string>& written,
                            const std::string& label = "") {
        EXPECT_EQ(output.exitCode, 0) << label << "\n" << output.err;
        EXPECT_EQ(takeOutcomes(path("card")), outcomes) << label;
        std::map<std::string, std::string> copied = seed;
        copied.insert(written.begin(), written.end());
        EXPECT_EQ(dmtest::folderTree(path(kept)), copied) << label;
    }

    // Refused with err, nothing written: no result (one written is taken away for the next run), and the card
    // as it was given.
    void expectRefused(const dmtest::ProcessOutput& output, const std::string& kept, const std::string& err,
                       const std::string& label) {
        EXPECT_EQ(output.exitCode, 251) << label << "\n" << output.err;
        EXPECT_EQ(output.out, "") << label;
        EXPECT_EQ(output.err, err) << label;
        EXPECT_FALSE(std::filesystem::remove(path("result.json"))) << label;
        EXPECT_EQ(dmtest::folderTree(path(kept)), seed) << label;
    }
};

} // namespace

TEST_F(CopyFilesCommand, CopiesAPlanWithDependenciesAndProxies) {
    ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
    media("clip.mov", 3000, 0640);
    media("clip.xmp", 1000, 0600);
    media("clip_proxy.mp4", 1000, 0644);
    media("other.mov", 2000, 0644);
    media("other_proxy.mp4", 500, 0755);
    media("other.xmp", 700, 0644);

    const std::string plan =
        "{\"clipA\": {\"internalActions\": [" + unitJson(path("clip.mov"), path("out/clip.mov")) +
        ", \"dependencies\": [" + unitJson(path("clip.xmp"), path("out/clip.xmp")) + "}, " +
        unitJson(path("clip_proxy.mp4"), path("out/clip_proxy.mp4"), "\"isProxy\": true, ") +
        "}]}]},\n\"clipB\": {\"ignored\": 1, \"internalActions\": [" +
        unitJson(path("other.mov"), path("out/other.mov"), "\"onlyProxy\": true, ") +
        ", \"dependencies\": [" +
        unitJson(path("other_proxy.mp4"), path("out/other_proxy.mp4"), "\"isProxy\": true, ") + "}, " +
        unitJson(path("other.xmp"), path("out/other.xmp")) + "}]}]}}";
    const Output output = runPlan(plan);

    ASSERT_EQ(output.code, 0) << output.err;
    EXPECT_EQ(output.err, "");
    // 5500 bytes are planned: 3000 + 1000 + 1000 of clipA, then only the 500-byte proxy of clipB.
    EXPECT_EQ(output.out, kFirstCopyLine + fileProgressLine(0, "54.5455") + fileProgressLine(0, "72.7273") +
                              fileProgressLine(0, "90.9091") + fileProgressLine(1, "100"));
    expectCopied("clip.mov", "out/clip.mov");
    expectCopied("clip.xmp", "out/clip.xmp");
    expectCopied("clip_proxy.mp4", "out/clip_proxy.mp4");
    expectCopied("other_proxy.mp4", "out/other_proxy.mp4");
    EXPECT_FALSE(exists(path("out/other.mov")));
    EXPECT_FALSE(exists(path("out/other.xmp")));

    const auto unitResult = [&](const std::string& from, const std::string& to, const std::string& indent) {
        return indent + "{\n" + indent + "    \"input_file\": \"" + path(from) + "\",\n" + indent +
               "    \"output_file\": \"" + path(to) + "\",\n" + indent + "    \"success\": true,\n" + indent +
               "    \"details\": \"\"\n" + indent + "}";
    };
    const std::string expected =
        "{\n    \"clipA\": {\n        \"internalActions\": [\n            {\n"
        "                \"input_file\": \"" +
        path("clip.mov") + "\",\n                \"output_file\": \"" + path("out/clip.mov") +
        "\",\n                \"dependencies\": [\n" +
        unitResult("clip.xmp", "out/clip.xmp", "                    ") + ",\n" +
        unitResult("clip_proxy.mp4", "out/clip_proxy.mp4", "                    ") +
        "\n                ],\n                \"success\": true,\n                \"details\": \"\"\n"
        "            }\n        ]\n    },\n    \"clipB\": {\n        \"internalActions\": [\n            {\n"
        "                \"input_file\": \"" +
        path("other.mov") + "\",\n                \"output_file\": \"" + path("out/other.mov") +
        "\",\n                \"onlyProxy\": true,\n                \"dependencies\": [\n" +
        unitResult("other_proxy.mp4", "out/other_proxy.mp4", "                    ") + ",\n" +
        unitResult("other.xmp", "out/other.xmp", "                    ") +
        "\n                ],\n                \"success\": true,\n                \"details\": \"\"\n"
        "            }\n        ]\n    }\n}";
    EXPECT_EQ(readFile(path("result.json")), expected);
}

TEST_F(CopyFilesCommand, EmptyPlansPrintOnlyTheFirstLine) {
    Output output = runPlan("{}");
    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(output.out, kFirstCopyLine);
    EXPECT_EQ(readFile(path("result.json")), "{}");

    output = runPlan("{\"e\": {\"internalActions\": []}}");
    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(output.out, kFirstCopyLine);
    EXPECT_EQ(readFile(path("result.json")), "{\n    \"e\": {\n        \"internalActions\": []\n    }\n}");
}

// Empty files make a run of zero bytes: it ends at 100, never at "nan".
TEST_F(CopyFilesCommand, ARunOfEmptyFilesEndsAtHundred) {
    writeFile(path("empty"), "");
    const Output output = runPlan("{\"e\": {\"internalActions\": [" + unitJson(path("empty"), path("copy")) +
                                  ", \"dependencies\": []}]}}");
    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(output.out, kFirstCopyLine + fileProgressLine(0, "100"));
    EXPECT_TRUE(exists(path("copy")));
}

TEST_F(CopyFilesCommand, FailedItemsAreReportedWhileTheRunGoesOn) {
    media("a.mov", 100, 0644);
    media("dep.xmp", 100, 0644);
    const std::string element = unitJson(path("a.mov"), path("a.copy")) + ", \"dependencies\": [" +
                                unitJson(path("dep.xmp"), path("missing/dep.xmp")) + "}]}";
    const std::string missing = unitJson(path("gone.mov"), path("gone.copy")) + ", \"dependencies\": []}";
    const Output output = runPlan("{\"k\": {\"internalActions\": [" + element +
                                  "]}, \"k\": {\"internalActions\": [" + missing + "]}}");

    ASSERT_EQ(output.code, 0);
    // The failed dependency and the missing file print nothing.
    EXPECT_EQ(output.out, kFirstCopyLine + fileProgressLine(0, "50"));
    EXPECT_TRUE(exists(path("a.copy")));
    const std::string result = readFile(path("result.json"));
    const auto expectInOrder = [&](const std::vector<std::string>& pieces) {
        size_t at = 0;
        for (const std::string& piece : pieces) {
            at = result.find(piece, at);
            ASSERT_NE(at, std::string::npos) << piece << "\n" << result;
        }
    };
    expectInOrder({"\"k\"", "missing/dep.xmp\"", "\"success\": false,",
                   "\"details\": \"Copy Failed with errCode : -1\"", "\"success\": false,",
                   "\"details\": \"\"", "\"k\"", "\"success\": false,",
                   "\"details\": \"Input File not found\""});
}

TEST_F(CopyFilesCommand, UnreadablePlansGiveTheReaderMessageAndNothingElse) {
    struct Case {
        std::string plan;
        std::string message;
    };
    const std::string element = "{\"input_file\": \"a\", \"mediaStructureObject\": {\"outFilepath\": \"b\"}";
    const std::string good = element + ", \"dependencies\": []}";
    const std::vector<Case> cases = {
        {"{", "Error JSON Syntax"},
        {"[]", "Json should be an Object"},
        {"{\"a\": 1}", "Element in Object is not Array"},
        {"{\"a\": {}}", "Impossible to get internalActions Array in Object : a"},
        {"{\"a\": {\"internalActions\": {}}}", "Impossible to get internalActions Array in Object : a"},
        {"{\"a\": {\"internalActions\": [1]}}", "Element in Array is not Object for initial Obj : a"},
        {"{\"a\": {\"internalActions\": [{\"input_file\": 3}]}}",
         "Object at key : input_file and Array Index : 0Error Syntax"},
        {"{\"a\": {\"internalActions\": [" + good + ", " + good +
             ", {\"input_file\": \"c\", \"dependencies\": []}]}}",
         "Object at key : mediaStructureObject and Array Index : 2Key not found in Object"},
        {"{\"a\": {\"internalActions\": [" + element + "}]}}",
         "Object at key : dependencies and Array Index : 0Key not found in Object"},
        {"{\"a\": {\"internalActions\": [" + element + ", \"dependencies\": [[]]}]}}",
         "Element in Dependency Array is not Object"},
        {"{\"a\": {\"internalActions\": [" + good + ", " + element +
             ", \"dependencies\": [{\"input_file\": \"d\", \"mediaStructureObject\": {}}]}]}}",
         "Object at key : outFilepath and Array Index : 1Key not found in Object"},
    };
    for (const Case& c : cases) {
        const Output output = runPlan(c.plan);
        EXPECT_EQ(output.code, -1) << c.plan;
        EXPECT_EQ(output.err, "Error Reading Json : " + c.message) << c.plan;
        EXPECT_EQ(output.out, "") << c.plan;
        EXPECT_FALSE(exists(path("result.json"))) << c.plan;
    }

    const Output missing = run({"-copyFiles", path("none.json").c_str(), path("result.json").c_str()});
    EXPECT_EQ(missing.code, -1);
    EXPECT_EQ(missing.err, "Error Reading Json : Not Found");
}

TEST_F(CopyFilesCommand, TooFewArgumentsAndAnUnwritableResultHaveTheirOwnCodes) {
    const Output tooFew = run({"-copyFiles", path("plan.json").c_str()});
    EXPECT_EQ(tooFew.code, 2);
    EXPECT_EQ(tooFew.err, "Impossible to call command_copyFiles with less than 2 parameters");

    writeFile(path("plan.json"), "{}");
    const Output unwritable =
        run({"-copyFiles", path("plan.json").c_str(), path("no/folder/result.json").c_str()});
    EXPECT_EQ(unwritable.code, -3);
    EXPECT_EQ(unwritable.err, "Error while writing Json Output : Error Writing");
    EXPECT_EQ(unwritable.out, kFirstCopyLine);
}

TEST_F(CopyFilesCommand, FlagsAreTakenOnlyFromBooleansAndRawTabsLeavePaths) {
    writeFile(path("plan.json"),
              "{\"a\": {\"internalActions\": [{\"input_file\": \"x\ty\", \"onlyProxy\": \"true\", "
              "\"mediaStructureObject\": {\"outFilepath\": \"o\"}, \"dependencies\": ["
              "{\"input_file\": \"d\", \"isProxy\": 1, \"mediaStructureObject\": {\"outFilepath\": "
              "\"e\"}}, {\"input_file\": \"p\", \"isProxy\": true, \"mediaStructureObject\": "
              "{\"outFilepath\": \"q\"}}]}]}}");
    const CopyPlan plan = std::make_shared<std::vector<std::shared_ptr<CopyAction>>>();
    ASSERT_FALSE(readJSONCopyCommand(path("plan.json"), plan).isError);
    ASSERT_EQ(plan->size(), 1u);
    const CopyActionElement& element = plan->at(0)->internalActions.at(0);
    EXPECT_EQ(element.mainUnit.inputFile, "xy");
    EXPECT_FALSE(element.onlyProxy);
    ASSERT_EQ(element.dependencies.size(), 2u);
    EXPECT_FALSE(element.dependencies[0].isProxy);
    EXPECT_TRUE(element.dependencies[1].isProxy);
    EXPECT_EQ(element.dependencies[1].outFilepath, "q");
}

// Up to 100000 entries, elements per entry and dependencies per element are read; a plan over any
// limit is refused whole, never cut.
TEST_F(CopyFilesCommand, PlansOverTheLimitAreRefused) {
    const auto repeated = [](const std::string& item, size_t count,
                             const std::function<std::string(size_t)>& key) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + key(i) + item;
        return text;
    };
    const auto none = [](size_t) { return std::string(); };
    const auto entryKey = [](size_t i) { return "\"k" + std::to_string(i) + "\": "; };
    const std::string dependency =
        "{\"input_file\": \"d\", \"mediaStructureObject\": {\"outFilepath\": \"e\"}}";
    const auto withDependencies = [&](size_t count) {
        return "{\"a\": {\"internalActions\": [{\"input_file\": \"m\", \"mediaStructureObject\": "
               "{\"outFilepath\": \"n\"}, \"dependencies\": []}, {\"input_file\": \"m\", "
               "\"mediaStructureObject\": "
               "{\"outFilepath\": \"n\"}, \"dependencies\": [" +
               repeated(dependency, count, none) + "]}]}}";
    };

    writeFile(path("deps.json"), withDependencies(100000));
    writeFile(path("entries.json"), "{" + repeated("{\"internalActions\": []}", 100000, entryKey) + "}");
    const CopyPlan withDependencies100000 = std::make_shared<std::vector<std::shared_ptr<CopyAction>>>();
    ASSERT_FALSE(readJSONCopyCommand(path("deps.json"), withDependencies100000).isError);
    EXPECT_EQ(withDependencies100000->at(0)->internalActions.at(1).dependencies.size(), 100000u);
    const CopyPlan withEntries = std::make_shared<std::vector<std::shared_ptr<CopyAction>>>();
    ASSERT_FALSE(readJSONCopyCommand(path("entries.json"), withEntries).isError);
    EXPECT_EQ(withEntries->size(), 100000u);
    EXPECT_EQ(withEntries->back()->name, "k99999");

    const struct {
        std::string plan;
        std::string err;
    } cases[] = {
        {"{" + repeated("1", 100001, entryKey) + "}",
         "Error Reading Json : Plan has 100001 entries, more than 100000"},
        {"{\"big\": {\"internalActions\": [" + repeated("1", 100001, none) + "]}}",
         "Error Reading Json : big has 100001 internalActions, more than 100000"},
        {withDependencies(100001),
         "Error Reading Json : Element 1 of a has 100001 dependencies, more than 100000"},
    };
    for (const auto& c : cases) {
        const Output output = runPlan(c.plan);
        EXPECT_EQ(output.code, -1);
        EXPECT_EQ(output.err, c.err);
        EXPECT_EQ(output.out, "");
        EXPECT_FALSE(exists(path("result.json")));
    }
}

// A source cut while it is copied (here by another thread, as soon as the partial copy appears) fails
// its item; the cut copy is not kept.
TEST_F(CopyFilesCommand, ASourceCutDuringTheCopyFailsItsItem) {
    ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
    { std::ofstream(path("big.mov")); }
    ASSERT_EQ(truncate(path("big.mov").c_str(), off_t(2) << 30), 0);
    std::atomic<bool> cut{false};
    std::atomic<bool> done{false};
    std::thread cutter([&] {
        const std::string partial = ".dmcopy-" + std::to_string(getpid()) + "-";
        while (!cut && !done) {
            for (const auto& entry : std::filesystem::directory_iterator(path("out"))) {
                if (entry.path().filename().string().rfind(partial, 0) == 0) {
                    cut = truncate(path("big.mov").c_str(), 1 << 20) == 0;
                }
            }
        }
    });
    const Output output =
        runPlan("{\"k\": {\"internalActions\": [" + unitJson(path("big.mov"), path("out/big.mov")) +
                ", \"dependencies\": []}]}}");
    done = true;
    cutter.join();

    ASSERT_TRUE(cut);
    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(output.out.rfind(kFirstCopyLine, 0), 0u) << output.out;
    EXPECT_EQ(
        readFile(path("result.json")),
        "{\n    \"k\": {\n        \"internalActions\": [\n            {\n"
        "                \"input_file\": \"" +
            path("big.mov") + "\",\n                \"output_file\": \"" + path("out/big.mov") +
            "\",\n                \"dependencies\": [],\n                \"success\": false,\n"
            "                \"details\": \"Copy Failed : the input file changed while it was copied\"\n"
            "            }\n        ]\n    }\n}");
    EXPECT_TRUE(std::filesystem::is_empty(path("out")));
}

// Partial copies, probes and results of killed runs go before the run starts; those of a process that
// still runs (here this one) stay. A probe lies in the result's folder or in the deepest existing folder of
// a destination (here "made", below which the copy fails for want of the folder "new").
TEST_F(CopyFilesCommand, LeftoversOfEndedRunsAreRemovedBeforeTheRun) {
    ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("made").c_str(), 0755), 0);
    media("a.mov", 100, 0644);
    const std::string dead = std::to_string(dmtest::endedProcessId());
    const std::string own = std::to_string(getpid());
    for (const std::string& name :
         {"out/.dmcopy-" + dead + "-Ab3dEf", "out/.dmcopy-" + own + "-Live00", ".qvtmp-" + dead + "-4",
          ".qvtmp-" + own + "-900", "out/.qvtmp-" + dead + "-1", ".dmcopy-" + dead + "-Pr0be111-case",
          "made/.dmcopy-" + dead + "-Pr0be222-case", "made/.dmcopy-" + own + "-Pr0be333-case"}) {
        writeFile(path(name), "partial");
    }
    const Output output =
        runPlan("{\"k\": {\"internalActions\": [" + unitJson(path("a.mov"), path("out/a.mov")) +
                ", \"dependencies\": [" + unitJson(path("a.mov"), path("made/new/a.mov")) + "}]}]}}");

    EXPECT_EQ(output.code, 0);
    EXPECT_EQ(output.out, kFirstCopyLine + fileProgressLine(0, "50"));
    EXPECT_FALSE(exists(path("out/.dmcopy-" + dead + "-Ab3dEf")));
    EXPECT_FALSE(exists(path(".qvtmp-" + dead + "-4")));
    EXPECT_FALSE(exists(path(".dmcopy-" + dead + "-Pr0be111-case")));
    EXPECT_FALSE(exists(path("made/.dmcopy-" + dead + "-Pr0be222-case")));
    EXPECT_TRUE(exists(path("out/.dmcopy-" + own + "-Live00")));
    EXPECT_TRUE(exists(path(".qvtmp-" + own + "-900")));
    EXPECT_TRUE(exists(path("made/.dmcopy-" + own + "-Pr0be333-case")));
    // A destination folder holds copies only; other kinds of temporary files there are not this command's.
    EXPECT_TRUE(exists(path("out/.qvtmp-" + dead + "-1")));
    expectCopied("a.mov", "out/a.mov");
    EXPECT_FALSE(exists(path("made/new")));
}

// Whatever the order of the copies, none may overwrite the plan, a source or what another copy writes;
// the command copies nothing then.
TEST_F(CopyFilesCommand, OutputsThatNameThePlanASourceOrAnotherOutputAreRefused) {
    media("a.mov", 100, 0644);
    media("a.xmp", 10, 0644);
    ASSERT_EQ(link(path("a.xmp").c_str(), path("hard.xmp").c_str()), 0);
    std::filesystem::create_directories(path("a/b"));
    std::filesystem::create_directory_symlink(path("a/b"), path("lnk"));
    std::filesystem::create_directory(path("q"));
    media("q/one.txt", 30, 0644);
    media("q/two.txt", 40, 0644);
    const auto planTo = [&](const std::string& destination) {
        return planOfElements({{{path("a.mov"), destination}, {path("a.xmp"), path("a.copy.xmp")}}});
    };
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    const std::string plan = path("plan.json");
    const std::string result = path("result.json");
    const struct {
        std::string plan;
        std::string result;
        std::string err;
    } cases[] = {
        {planTo(path("a.copy")), plan, named("RESULT", plan) + " names input " + named("PLAN", plan)},
        {planTo(path("a.copy")), path("a.mov"),
         named("RESULT", path("a.mov")) + " names input " + named("source", path("a.mov"))},
        {planTo(path("a.copy")), path("hard.xmp"),
         named("RESULT", path("hard.xmp")) + " names input " + named("source", path("a.xmp"))},
        {planTo(plan), result, named("destination", plan) + " names input " + named("PLAN", plan)},
        {planTo(result), result, named("destination", result) + " names output " + named("RESULT", result)},
        // "lnk/.." is the folder above the link's target, as the kernel reads it.
        {planTo(path("lnk/../x.copy")), path("a/x.copy"),
         named("destination", path("lnk/../x.copy")) + " names output " + named("RESULT", path("a/x.copy"))},
        {planOfElements(
             {{{path("q/one.txt"), path("a/copy.txt")}}, {{path("q/two.txt"), path("a/copy.txt")}}}),
         result,
         named("destination", path("a/copy.txt")) + " names output " +
             named("destination", path("a/copy.txt"))},
        {planOfElements(
             {{{path("q/one.txt"), path("a/copy.txt")}}, {{path("q/two.txt"), path("lnk/../copy.txt")}}}),
         result,
         named("destination", path("lnk/../copy.txt")) + " names output " +
             named("destination", path("a/copy.txt"))},
        {planOfElements(
             {{{path("q/one.txt"), path("q/two.txt")}}, {{path("q/two.txt"), path("a/three.txt")}}}),
         result,
         named("destination", path("q/two.txt")) + " names input " + named("source", path("q/two.txt"))},
        // Read before it would be overwritten, the source would still be lost.
        {planOfElements(
             {{{path("q/two.txt"), path("a/three.txt")}}, {{path("q/one.txt"), path("q/two.txt")}}}),
         result,
         named("destination", path("q/two.txt")) + " names input " + named("source", path("q/two.txt"))},
        // Dependencies are copies too: a medium copied onto a sidecar's copy, a sidecar onto another one's
        // source.
        {planOfElements({{{path("a.mov"), path("a.copy")}, {path("q/one.txt"), path("a/copy.txt")}},
                         {{path("q/two.txt"), path("lnk/../copy.txt")}}}),
         result,
         named("destination", path("lnk/../copy.txt")) + " names output " +
             named("destination", path("a/copy.txt"))},
        {planOfElements({{{path("a.mov"), path("a.copy")}, {path("q/one.txt"), path("a.xmp")}},
                         {{path("q/two.txt"), path("a/three.txt")}, {path("a.xmp"), path("a.copy.xmp")}}}),
         result, named("destination", path("a.xmp")) + " names input " + named("source", path("a.xmp"))},
    };
    for (const auto& c : cases) {
        writeFile(plan, c.plan);
        const auto before = dmtest::folderTree(dir.path());
        const Output output = run({"-copyFiles", plan.c_str(), c.result.c_str()});

        EXPECT_EQ(output.code, -5) << c.err;
        EXPECT_EQ(output.out, "") << c.err;
        EXPECT_EQ(output.err, "Output " + c.err);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << c.err;
    }
}

// One source planned twice writes the same bytes, and a copy onto its source's own entry fails as an
// item: neither loses a file, so the run goes on.
TEST_F(CopyFilesCommand, OneCopyPlannedTwiceOrOntoItsSourceIsDone) {
    media("a.mov", 100, 0644);
    media("b.mov", 50, 0644);
    ASSERT_EQ(link(path("a.mov").c_str(), path("hard.mov").c_str()), 0);
    const std::string medium = readFile(path("a.mov"));
    const struct {
        const char* name;
        std::vector<PlannedUnits> elements;
        std::string copy;
        bool itemFails;
    } cases[] = {
        {"the same copy twice",
         {{{path("a.mov"), path("a.copy")}}, {{path("a.mov"), path("a.copy")}}},
         medium,
         false},
        {"the copy of a hard link too",
         {{{path("a.mov"), path("a.copy")}}, {{path("hard.mov"), path("a.copy")}}},
         medium,
         false},
        {"a medium onto itself",
         {{{path("a.mov"), path("hard.mov")}}, {{path("b.mov"), path("a.copy")}}},
         readFile(path("b.mov")),
         true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path("a.copy"));
        const Output output = runPlan(planOfElements(c.elements));

        EXPECT_EQ(output.code, 0) << c.name;
        EXPECT_EQ(output.err, "") << c.name;
        EXPECT_EQ(readFile(path("a.mov")), medium) << c.name;
        EXPECT_EQ(readFile(path("a.copy")), c.copy) << c.name;
        const std::string result = readFile(path("result.json"));
        EXPECT_EQ(result.find("\"details\": \"Copy Failed with errCode : -1\"") != std::string::npos,
                  c.itemFails)
            << c.name << "\n"
            << result;
    }
}

// A link to a folder copied to a place that later copies lie beneath puts a link there, not a folder: in
// any order and spelling, no copy writes through it into the linked folder (onto another item's source, a
// file of no item, or another item's copy), and an item reports success only when its destination holds
// its source. A link that was there when the plan was checked leads its copies as it did then.
TEST_F(CopyFilesCommand, NoCopyWritesThroughALinkAnEarlierItemPutInPlace) {
    std::filesystem::create_directory_symlink(path("media"), path("medialink"));
    std::filesystem::create_directory_symlink(path("dest"), path("destlink"));
    const PlannedUnits link = {{path("medialink"), path("dest/m")}};
    const auto beneath = [&](const std::string& medium, const std::string& sidecar) {
        return PlannedUnits{{path("media/b.mov"), path(medium)}, {path("media/b.mov"), path(sidecar)}};
    };
    const PlannedUnits beside = {{path("media/a.mov"), path("dest/a.mov")}};
    const std::string moved = " failure Copy Failed : the output folder changed during the run";
    const std::string missing = " failure Copy Failed with errCode : -1";
    const std::string toMedia = "<link to " + path("media") + ">";
    const struct {
        const char* name;
        // Links in dest before the run, and what they point to.
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<PlannedUnits> elements;
        std::vector<std::string> outcomes;
        // What the run adds to the tree or changes in it.
        std::map<std::string, std::string> written;
    } cases[] = {
        {"the link first",
         {},
         {link, beneath("dest/m/a.mov", "dest/m/notes.txt"), beside},
         {"c0 dest/m success ", "c1 dest/m/a.mov" + moved, "c1 dest/m/notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"the link last",
         {},
         {beside, beneath("dest/m/a.mov", "dest/m/notes.txt"), link},
         {"c0 dest/a.mov success ", "c1 dest/m/a.mov" + missing, "c1 dest/m/notes.txt" + missing,
          "c2 dest/m success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"into a folder of the linked folder",
         {},
         {link, beneath("dest/m/sub/a.mov", "dest/m/sub/notes.txt"), beside},
         {"c0 dest/m success ", "c1 dest/m/sub/a.mov" + moved, "c1 dest/m/sub/notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"spelled with ..",
         {},
         {link, beneath("dest/m/sub/../a.mov", "dest/m/../media/notes.txt"), beside},
         {"c0 dest/m success ", "c1 dest/m/sub/../a.mov" + moved, "c1 dest/m/../media/notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"spelled with //",
         {},
         {link, beneath("dest//m/a.mov", "dest//m//notes.txt"), beside},
         {"c0 dest/m success ", "c1 dest//m/a.mov" + moved, "c1 dest//m//notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"a dangling link whose target an earlier item puts in place",
         {{"dest/m", path("dest/t")}},
         {{{path("medialink"), path("dest/t")}}, beneath("dest/m/a.mov", "dest/m/notes.txt"), beside},
         {"c0 dest/t success ", "c1 dest/m/a.mov" + moved, "c1 dest/m/notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/t", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"a link to another folder replaced by one to the sources",
         {{"dest/m", path("other")}},
         {link, beneath("dest/m/a.mov", "dest/m/notes.txt"), beside},
         {"c0 dest/m success ", "c1 dest/m/a.mov" + moved, "c1 dest/m/notes.txt" + moved,
          "c2 dest/a.mov success "},
         {{"dest/m", toMedia}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"a link back to the destination folder",
         {},
         {{{path("destlink"), path("dest/m")}}, beside, beneath("dest/m/a.mov", "dest/m/notes.txt")},
         {"c0 dest/m success ", "c1 dest/a.mov success ", "c2 dest/m/a.mov" + moved,
          "c2 dest/m/notes.txt" + moved},
         {{"dest/m", "<link to " + path("dest") + ">"}, {"dest/a.mov", "ORIGINAL-A"}}},
        {"a link of the user's own",
         {{"dest/m", path("media")}},
         {{{path("media/b.mov"), path("dest/m/copy.mov")}}},
         {"c0 dest/m/copy.mov success "},
         {{"media/copy.mov", "OTHER-B"}}},
    };
    for (const auto& c : cases) {
        for (const char* folder : {"media", "dest", "other"}) {
            std::filesystem::remove_all(path(folder));
            std::filesystem::create_directory(path(folder));
        }
        std::filesystem::create_directory(path("media/sub"));
        writeFile(path("media/a.mov"), "ORIGINAL-A");
        writeFile(path("media/b.mov"), "OTHER-B");
        writeFile(path("media/notes.txt"), "NEIGHBOUR");
        writeFile(path("media/sub/a.mov"), "SUB-A");
        writeFile(path("other/a.mov"), "OTHER-FOLDER");
        for (const auto& [name, target] : c.links)
            std::filesystem::create_directory_symlink(target, path(name));
        writeFile(path("plan.json"), planOfElements(c.elements));
        std::map<std::string, std::string> expected = dmtest::folderTree(dir.path());
        for (const auto& [name, content] : c.written)
            expected[name] = content;
        const dmtest::TempDir home;
        const dmtest::ProcessOutput output = dmtest::runProcess(
            DM_DESKTOP_EXE, {"-copyFiles", path("plan.json"), path("result.json")}, home.path());

        EXPECT_EQ(output.exitCode, 0) << c.name << "\n" << output.err;
        EXPECT_EQ(itemOutcomes(readFile(path("result.json")), dir.path()), c.outcomes) << c.name;
        std::filesystem::remove(path("result.json"));
        EXPECT_EQ(dmtest::folderTree(dir.path()), expected) << c.name;
    }
}

// A card put back or an automount that expired: the same folders on a fresh volume at the same path.
TEST_F(CopyFilesCommand, ACopyGoesOntoAVolumeMountedAgainAtItsPath) {
    if (!dmtest::FaultyFolders::available())
        GTEST_SKIP() << "no mount namespace for a volume mounted again";
    // The fresh volume is mounted before the first one goes, so that it cannot take the first one's device
    // number; it is then shown at card alone.
    expectCopiedOntoARenumberedCard("mount -t tmpfs tmpfs card",
                                    "mkdir spool/fresh\nmount -t tmpfs tmpfs spool/fresh\n"
                                    "mkdir -p spool/fresh/DCIM/Proj spool/fresh/Sidecars\n"
                                    "umount card\nmount --bind spool/fresh card\numount spool/fresh");
}

// FAT, exFAT, FUSE and overlay file systems give a folder a new number when the kernel loads it again after
// it dropped it from its caches, as it does with idle folders during a long run.
TEST_F(CopyFilesCommand, ACopyGoesIntoAFolderThatTheKernelLoadedAgain) {
    // The layers lie on two file systems, so that the overlay numbers its own folders.
    const std::string mountOverlay =
        "mkdir spool/lower spool/layers\nmount -t tmpfs tmpfs spool/layers\n"
        "mkdir spool/layers/upper spool/layers/work\n"
        "mount -t overlay overlay -o \"lowerdir=$PWD/spool/lower,upperdir=$PWD/spool/layers/upper,"
        "workdir=$PWD/spool/layers/work\" card";
    const std::string dropCaches = "echo 2 >/proc/sys/vm/drop_caches";
    std::filesystem::create_directory(path("spool"));
    std::filesystem::create_directory(path("card"));
    if (!dmtest::FaultyFolders::available() ||
        !dmtest::succeedInMountNamespace("set -e\nmount -t tmpfs tmpfs spool\n" + mountOverlay +
                                             "\nmkdir card/f\nbefore=$(stat -c %i card/f)\n" + dropCaches +
                                             "\n[ \"$(stat -c %i card/f)\" != \"$before\" ]",
                                         dir.path()))
        GTEST_SKIP() << "this system lets no test mount an overlay and drop the kernel's caches, or the "
                        "overlay's folders keep their numbers";
    expectCopiedOntoARenumberedCard(mountOverlay, dropCaches);
}

// On a card that ignores letter case, names that differ only in case are one name, in a folder of the card
// or in the name of the folder: a plan whose copies would overwrite one another or a source there is refused
// whatever the order of its items and wherever its sources lie, nothing written and the card as it was (each
// case on a new card). An ordinary plan onto the card is copied.
TEST_F(CopyFilesOnACard, NamesInOtherLettersAreOneName) {
    std::filesystem::create_directory(path("media"));
    writeFile(path("media/a.mov"), "MEDIA-A");
    writeFile(path("media/b.mov"), "MEDIA-B");
    const struct {
        const char* name;
        std::vector<PlannedUnits> elements;
        std::string err;
    } cases[] = {
        {"two destinations in one folder",
         {{{on("a.mov"), on("out/clip.mov")}}, {{on("b.mov"), on("out/CLIP.MOV")}}},
         names("out/CLIP.MOV", "output destination", "out/clip.mov")},
        {"two destinations of sources off the card",
         {{{path("media/a.mov"), on("out/clip.mov")}}, {{path("media/b.mov"), on("out/CLIP.MOV")}}},
         names("out/CLIP.MOV", "output destination", "out/clip.mov")},
        {"two destinations in a folder still to be made",
         {{{on("a.mov"), on("DCIM/x.mov")}}, {{on("b.mov"), on("dcim/x.mov")}}},
         names("dcim/x.mov", "output destination", "DCIM/x.mov")},
        {"two destinations two folders deep still to be made",
         {{{on("a.mov"), on("DCIM/100/x.mov")}}, {{on("b.mov"), on("dcim/100/x.mov")}}},
         names("dcim/100/x.mov", "output destination", "DCIM/100/x.mov")},
        {"two destinations in a folder spelled two ways",
         {{{on("a.mov"), on("Proj/x.mov")}}, {{on("b.mov"), on("PROJ/x.mov")}}},
         names("PROJ/x.mov", "output destination", "Proj/x.mov")},
        {"a destination on another item's source, read first",
         {{{on("clip.mov"), on("out/c.mov")}}, {{on("b.mov"), on("CLIP.MOV")}}},
         names("CLIP.MOV", "input source", "clip.mov")},
        {"a destination on another item's source, read after",
         {{{on("b.mov"), on("CLIP.MOV")}}, {{on("clip.mov"), on("out/c.mov")}}},
         names("CLIP.MOV", "input source", "clip.mov")},
        {"a sidecar on another item's source",
         {{{on("b.mov"), on("out/b.mov")}, {on("b.xmp"), on("Clip.Mov")}},
          {{on("clip.mov"), on("out/c.mov")}}},
         names("Clip.Mov", "input source", "clip.mov")},
        {"a destination on its own source",
         {{{on("clip.mov"), on("CLIP.MOV")}}},
         names("CLIP.MOV", "input source", "clip.mov")},
        {"a destination in its own source's folder spelled otherwise",
         {{{on("Proj/p.mov"), on("PROJ/p.mov")}}},
         names("PROJ/p.mov", "input source", "Proj/p.mov")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string kept = "kept" + std::to_string(i) + "-";
        expectRefused(runOnNewCards(cases[i].elements, kept), kept + "0", cases[i].err, cases[i].name);
    }

    expectCopiedOnCard(
        runOnNewCards({{{on("clip.mov"), on("out/clip.mov")}, {on("b.xmp"), on("out/clip.xmp")}},
                       {{on("Proj/p.mov"), on("out/P.MOV")}},
                       {{on("a.mov"), on("Proj/A.mov")}}},
                      "copied"),
        {"c0 out/clip.mov success ", "c0 out/clip.xmp success ", "c1 out/P.MOV success ",
         "c2 Proj/A.mov success "},
        "copied0",
        {{"out/clip.mov", "CLIP"}, {"out/clip.xmp", "B-SIDECAR"}, {"out/P.MOV", "P"}, {"Proj/A.mov", "A"}});
}

// Names that a full Unicode case mapping would join are two names where the card's own comparison keeps
// them apart (ß is not SS, dotless ı not I, the ligature ﬁ not FI): both are copied, and the card holds the
// two files.
TEST_F(CopyFilesOnACard, NamesTheCardKeepsApartAreTwoFiles) {
    const std::pair<std::string, std::string> pairs[] = {
        {"Maße.mov", "MASSE.mov"}, {"ışık.mov", "IŞIK.mov"}, {"ﬁlm.mov", "FILM.mov"}};
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const std::string first = "out/" + pairs[i].first;
        const std::string second = "out/" + pairs[i].second;
        const std::string kept = "kept" + std::to_string(i) + "-";
        expectCopiedOnCard(runOnNewCards({{{on("a.mov"), on(first)}}, {{on("b.mov"), on(second)}}}, kept),
                           {"c0 " + first + " success ", "c1 " + second + " success "}, kept + "0",
                           {{first, "A"}, {second, "B"}}, first);
    }
}

// One card file named in two spellings is one source: copied twice to one place, it writes the same bytes.
TEST_F(CopyFilesOnACard, OneCardFileInTwoSpellingsIsOneSource) {
    expectCopiedOnCard(
        runOnNewCards({{{on("clip.mov"), on("out/c.mov")}}, {{on("CLIP.MOV"), on("out/c.mov")}}}, "kept"),
        {"c0 out/c.mov success ", "c1 out/c.mov success "}, "kept0", {{"out/c.mov", "CLIP"}});
}

// Only the names below a card's mount point are compared as the card compares them: the folders above it
// may hold bytes that are not UTF-8 and are not folded, and each name on the card still is.
TEST_F(CopyFilesOnACard, OnlyTheCardsOwnPartOfAPathIsComparedAsTheCardDoes) {
    const std::string above = "mnt\xff";
    const auto onCard = [&](const std::string& name) { return on(name, above + "/card"); };
    const dmtest::ProcessOutput refused = runOnNewCards(
        {{{onCard("a.mov"), onCard("out/café.mov")}}, {{onCard("b.mov"), onCard("out/CAFÉ.MOV")}}}, "refused",
        {above + "/card"});
    expectRefused(refused, "refused0",
                  "Output destination \"" + onCard("out/CAFÉ.MOV") + "\" names output destination \"" +
                      onCard("out/café.mov") + "\"",
                  "below a folder not named in UTF-8");

    // Two cards at card and CARD, on a disk that keeps case apart, are two places.
    const dmtest::ProcessOutput copied =
        runOnNewCards({{{on("a.mov"), on("out/x.mov")}}, {{on("b.mov", "CARD"), on("out/x.mov", "CARD")}}},
                      "twoCards", {"card", "CARD"});
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(takeOutcomes(dir.path()),
              (std::vector<std::string>{"c0 card/out/x.mov success ", "c1 CARD/out/x.mov success "}));
    std::map<std::string, std::string> first = seed;
    first["out/x.mov"] = "A";
    std::map<std::string, std::string> second = seed;
    second["out/x.mov"] = "B";
    EXPECT_EQ(dmtest::folderTree(path("twoCards0")), first);
    EXPECT_EQ(dmtest::folderTree(path("twoCards1")), second);
}

// Where letter case counts, names that differ only in case are two files, each copied.
TEST_F(CopyFilesCommand, NamesThatDifferInCaseAreTwoFilesWhereCaseCounts) {
    media("a.mov", 10, 0644);
    media("b.mov", 20, 0644);
    std::filesystem::create_directory(path("out"));
    const Output output = runPlan(planOfElements({{{path("a.mov"), path("out/clip.mov")}},
                                                  {{path("b.mov"), path("out/CLIP.MOV")}},
                                                  {{path("a.mov"), path("A.MOV")}}}));

    ASSERT_EQ(output.code, 0) << output.err;
    EXPECT_EQ(itemOutcomes(readFile(path("result.json")), dir.path()),
              (std::vector<std::string>{"c0 out/clip.mov success ", "c1 out/CLIP.MOV success ",
                                        "c2 A.MOV success "}));
    expectCopied("a.mov", "out/clip.mov");
    expectCopied("b.mov", "out/CLIP.MOV");
    expectCopied("a.mov", "A.MOV");
}

TEST_F(CopyFilesCommand, AFifoGivenAsThePlanIsRefused) {
    dmtest::WatchedFifo fifo(path("plan.fifo"));
    const Output output = run({"-copyFiles", fifo.path().c_str(), path("result.json").c_str()});

    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    EXPECT_EQ(output.code, -1);
    EXPECT_EQ(output.out, "");
    EXPECT_EQ(output.err, "Error Reading Json : Error Reading");
    EXPECT_FALSE(exists(path("result.json")));
}

// Plans the reader would misread or not survive are syntax errors; nothing is copied or written.
TEST_F(CopyFilesCommand, PlansTheReaderCannotReadExactlyAreASyntaxError) {
    media("clip.mov", 100, 0644);
    const std::string plan = "{\"a\": {\"internalActions\": [" +
                             unitJson(path("clip.mov"), path("copy.mov")) + ", \"dependencies\": []}]}}";
    const std::string plans[] = {
        std::string(131000, '[') + std::string(131000, ']'),
        plan + std::string("\0{}", 3),
        "{\"a\": {\"internalActions\": [" + unitJson(path("clip.mov") + "\\u0000.bak", path("copy.mov")) +
            ", \"dependencies\": []}]}}",
        "{\"size\": " + std::string(100, '1') + "e308, \"a\": {\"internalActions\": []}}",
        "{\"size\": 4.363331e308, \"a\": {\"internalActions\": []}}",
    };
    for (const std::string& text : plans) {
        const std::string label = text.substr(0, 60);
        const Output output = runPlan(text);
        EXPECT_EQ(output.code, -1) << label;
        EXPECT_EQ(output.err, "Error Reading Json : Error JSON Syntax") << label;
        EXPECT_EQ(output.out, "") << label;
        EXPECT_FALSE(exists(path("result.json"))) << label;
        EXPECT_FALSE(exists(path("copy.mov"))) << label;
    }
}

// The result is valid UTF-8 whatever bytes a path holds; the file itself is copied under its own name.
TEST_F(CopyFilesCommand, InvalidUtf8OfAPathIsRepairedInTheResult) {
    media("cl\xFFip.mov", 100, 0644);
    const Output output =
        runPlan("{\"a\": {\"internalActions\": [" + unitJson(path("cl\xFFip.mov"), path("copy\xFF.mov")) +
                ", \"dependencies\": []}]}}");

    ASSERT_EQ(output.code, 0) << output.err;
    expectCopied("cl\xFFip.mov", "copy\xFF.mov");
    EXPECT_EQ(readFile(path("result.json")),
              "{\n    \"a\": {\n        \"internalActions\": [\n            {\n"
              "                \"input_file\": \"" +
                  path("cl\xEF\xBF\xBDip.mov") + "\",\n                \"output_file\": \"" +
                  path("copy\xEF\xBF\xBD.mov") +
                  "\",\n                \"dependencies\": [],\n                \"success\": true,\n"
                  "                \"details\": \"\"\n            }\n        ]\n    }\n}");
}

// A FIFO or a device in a copy's place stays as it is and fails its item; in the result's place it stays
// too, and the result is not written.
TEST_F(CopyFilesCommand, ADeviceOrFifoInAnOutputsPlaceStays) {
    media("a.mov", 100, 0644);
    for (const dmtest::SpecialFile kind : {dmtest::SpecialFile::Fifo, dmtest::SpecialFile::Device}) {
        const std::string label = dmtest::specialFileName(kind);
        std::filesystem::remove_all(path("out"));
        std::filesystem::create_directory(path("out"));
        ASSERT_TRUE(dmtest::makeSpecialFile(kind, path("out/a.copy"))) << label;
        ASSERT_TRUE(dmtest::makeSpecialFile(kind, path("out/result.json"))) << label;
        writeFile(path("plan.json"), "{\"k\": {\"internalActions\": [" +
                                         unitJson(path("a.mov"), path("out/a.copy")) +
                                         ", \"dependencies\": []}]}}");
        const auto before = dmtest::folderTree(dir.path());

        const Output copied = run({"-copyFiles", path("plan.json").c_str(), path("result.json").c_str()});
        EXPECT_EQ(copied.code, 0) << label;
        EXPECT_NE(readFile(path("result.json")).find("\"details\": \"Copy Failed with errCode : -1\""),
                  std::string::npos)
            << label;
        std::filesystem::remove(path("result.json"));
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << label;

        const Output unwritable =
            run({"-copyFiles", path("plan.json").c_str(), path("out/result.json").c_str()});
        EXPECT_EQ(unwritable.code, -3) << label;
        EXPECT_EQ(unwritable.err, "Error while writing Json Output : Error Writing") << label;
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << label;
    }
}

// After a crash a rename can survive while the data it names does not: each copy (a file, a link) and the
// result reach the disk before their names, and their names before the run ends.
TEST_F(CopyFilesCommand, CopiesReachTheDiskBeforeTheirNames) {
    ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
    media("clip.mov", 3000, 0640);
    media("clip.xmp", 1000, 0600);
    ASSERT_EQ(symlink("clip.mov", path("alias.mov").c_str()), 0);
    writeFile(path("plan.json"),
              "{\"a\": {\"internalActions\": [" + unitJson(path("clip.mov"), path("out/clip.mov")) +
                  ", \"dependencies\": [" + unitJson(path("clip.xmp"), path("out/clip.xmp")) + "}]}, " +
                  unitJson(path("alias.mov"), path("out/alias.mov")) + ", \"dependencies\": []}]}}");
    const dmtest::TempDir home;
    std::string trace;
    const dmtest::ProcessOutput output =
        dmtest::runTraced(dmtest::publishingCalls(), DM_DESKTOP_EXE,
                          {"-copyFiles", path("plan.json"), path("result.json")}, home.path(), &trace);
    ASSERT_EQ(output.exitCode, 0) << output.err;
    expectCopied("clip.xmp", "out/clip.xmp");
    EXPECT_EQ(dmtest::unsyncedPublications(trace, {path("out/clip.mov"), path("out/clip.xmp"),
                                                   path("out/alias.mov"), path("result.json")}),
              std::vector<std::string>{});
}
