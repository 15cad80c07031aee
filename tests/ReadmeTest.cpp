#include "support/FileContent.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The examples of one command's section: the files it gives (name, content) and its shell blocks.
struct ReadmeExample {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> scripts;
};

// The README's command part: the shell blocks every example needs first, then each section's example.
struct ReadmeExamples {
    std::vector<std::string> setup;
    std::map<std::string, ReadmeExample> bySection;
};

// What each example writes (relative to the repository's folder; a name ending in "/" is a folder that
// must hold a file).
const std::map<std::string, std::vector<std::string>> kResults = {
    {"-getProjectInfos", {"example/projectInfos.json", "example/binInfos.json", "example/sequenceTree.json"}},
    {"-replaceMediaAndFixPrproj", {"example/fixed.prproj", "example/fix-result.json"}},
    {"-ffzintoTool", {"example/clip-trimmed.mp4", "example/trim-responses.json"}},
    {"-tessivane_trim", {"example/r3d/trimmed/A001_C001_0101XY_001.R3D", "example/r3d-result.json"}},
    {"-show_metadata", {"example/metadata.json"}},
    {"-copyFiles",
     {"example/copies/small-real-project.prproj", "example/copies/small-real-project.prproj.xml",
      "example/copy-result.json"}},
    {"-zipLogs", {"home/Library/Application Support/Tessivane/Dunmarrow/Final_Zip_To_Send/"}},
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The file a block gives is named at the start of the paragraph before it: "`example/NAME`, ...".
std::string fileNamed(const std::string& paragraph) {
    if (!startsWith(paragraph, "`example/"))
        return "";
    const size_t end = paragraph.find('`', 1);
    return end == std::string::npos ? "" : paragraph.substr(1, end - 1);
}

ReadmeExamples readmeExamples() {
    std::istringstream lines(dmtest::readFile(DM_README));
    ReadmeExamples examples;
    bool inCommands = false;
    std::string section;
    std::string paragraph; // the first line of the last paragraph
    bool paragraphOpen = false;
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "## ")) {
            inCommands = line == "## Commands";
            continue;
        }
        if (!inCommands)
            continue;
        if (startsWith(line, "### ")) {
            section = line.substr(4, line.find(' ', 4) - 4);
            continue;
        }
        if (!startsWith(line, "```")) {
            if (line.empty())
                paragraphOpen = false;
            else if (!paragraphOpen) {
                paragraph = line;
                paragraphOpen = true;
            }
            continue;
        }
        const std::string kind = line.substr(3);
        std::string block;
        while (std::getline(lines, line) && line != "```")
            block += line + "\n";
        if (kind == "sh" && section.empty())
            examples.setup.push_back(block);
        else if (kind == "sh")
            examples.bySection[section].scripts.push_back(block);
        else
            examples.bySection[section].files.emplace_back(fileNamed(paragraph), block);
    }
    return examples;
}

// A folder laid out as the repository's after its build: the program and the test build's stand-in SDK
// where the README finds them, and the fixtures.
void layOutRepository(const std::string& root) {
    fs::create_directories(root + "/build");
    fs::create_directories(root + "/tests");
    fs::create_directories(root + "/home");
    fs::create_directory_symlink(DM_BUILD_DIR, root + "/build/run");
    fs::create_directory_symlink(DM_BUILD_DIR, root + "/build/release");
    fs::create_directory_symlink(DM_TEST_DATA_DIR, root + "/tests/data");
}

void runScript(const std::string& root, const std::string& script) {
    const dmtest::ProcessOutput output =
        dmtest::runProcess("/bin/bash", {"-euo", "pipefail", "-c", script}, root + "/home", root);
    EXPECT_EQ(output.exitCode, 0) << script << "\nstdout:\n" << output.out << "\nstderr:\n" << output.err;
}

bool holdsAFile(const std::string& folder) {
    if (!fs::is_directory(folder))
        return false;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.file_size() > 0)
            return true;
    return false;
}

void expectWritten(const std::string& root, const std::string& result) {
    const std::string path = root + "/" + result;
    if (result.back() == '/') {
        EXPECT_TRUE(holdsAFile(path)) << result;
        return;
    }
    ASSERT_TRUE(fs::is_regular_file(path) && fs::file_size(path) > 0) << result << " was not written";
    if (fs::path(path).extension() != ".json")
        return;
    const std::string content = dmtest::readFile(path);
    EXPECT_EQ(content.find("\"success\": false"), std::string::npos) << result << ":\n" << content;
    EXPECT_EQ(content.find("\"Error\""), std::string::npos) << result << ":\n" << content;
}

} // namespace

TEST(Readme, EveryCommandSectionWithAnExampleIsRunHere) {
    const ReadmeExamples examples = readmeExamples();
    std::set<std::string> sections;
    for (const auto& [section, example] : examples.bySection) {
        sections.insert(section);
        EXPECT_FALSE(example.scripts.empty()) << section << " gives files but no command line";
        for (const auto& [name, content] : example.files)
            EXPECT_FALSE(name.empty()) << section << ": a block follows no \"`example/NAME`\" paragraph";
    }
    std::set<std::string> expected;
    for (const auto& [section, results] : kResults)
        expected.insert(section);
    EXPECT_EQ(sections, expected);
    EXPECT_FALSE(examples.setup.empty());
}

// Each example as printed, in a folder of its own: it ends with status 0, writes its results and reports
// no failed item.
TEST(Readme, EveryExampleRunsAsPrinted) {
    const ReadmeExamples examples = readmeExamples();
    for (const auto& [section, example] : examples.bySection) {
        SCOPED_TRACE(section);
        const dmtest::TempDir root;
        layOutRepository(root.path());
        for (const std::string& script : examples.setup)
            runScript(root.path(), script);
        for (const auto& [name, content] : example.files)
            dmtest::writeFile(root.file(name), content);
        for (const std::string& script : example.scripts)
            runScript(root.path(), script);
        const auto results = kResults.find(section);
        if (results == kResults.end())
            continue;
        for (const std::string& result : results->second)
            expectWritten(root.path(), result);
    }
}
