#include "fftrim/fftrim.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::EngineRun;
using Texts = std::vector<std::string>;

const std::string kVersionLine = "VERSION: fftrim 6.13.2\r\n";

std::string wavInfo() {
    return dmtest::requestJson("info", "", dmtest::testMedia(dmtest::Media::Wav));
}

// Every line is a progress line, the fractions never fall, and the last one says 100: the end of the last
// request, or the closing line when that one was throttled.
void expectProgressLines(const std::string& out, int requests) {
    static const std::regex progressLine(R"(\{\{"currentFileIndex": (\d+), "progress": (\d+)\}\})");
    std::istringstream lines(out);
    int lastIndex = 0;
    int lastProgress = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, progressLine)) << line;
        lastIndex = std::stoi(match[1]);
        const int progress = std::stoi(match[2]);
        EXPECT_GE(progress, lastProgress) << out;
        lastProgress = progress;
    }
    EXPECT_GT(count, 0);
    EXPECT_GE(lastIndex, requests - 1);
    EXPECT_LE(lastIndex, requests);
    EXPECT_EQ(lastProgress, 100);
}

} // namespace

TEST(fftrim, EveryRequestIsAnsweredInOrderWithItsOwnError) {
    const EngineRun run = dmtest::runEngine(
        "{\"Action\": \"cut\", \"InputFile\": \"a.mov\"}, " + wavInfo() +
        ", {\"InputFile\": \"a.mov\", \"extra\": [1, 2]}, {\"Action\": \"info\", \"TimeMode\": \"frame\", "
        "\"StartMainStreamFrameIndex\": false}, {\"Action\": \"info\", \"TimeMode\": \"sample\", "
        "\"StartTime\": "
        "\"2.5\"}, {\"Action\": \"info\", \"TimeMode\": \"video\", \"StartMainStreamFrameIndex\": false}, " +
        wavInfo());
    ASSERT_EQ(run.code, 0);
    ASSERT_NE(run.responses, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(run.responses.get(), "TrimResponses")), 7);
    const Texts errors[] = {{"Unknown action: cut"},
                            {},
                            {"Unknown action: (null)"},
                            {"StartMainStreamFrameIndex/trim_in_v is not integer."},
                            {"StartTime/(null) is not double."},
                            {"Input file is not set."},
                            {}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dmtest::memberTexts(run.result(i), "Error"), errors[i]) << i;
    }
    EXPECT_EQ(dmtest::textOf(run.response(1), "FormatName"), "wav");
    EXPECT_EQ(dmtest::textOf(run.response(6), "FormatName"), "wav");
    // The request is answered as it was read, members the engine does not know included.
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(run.response(2), "Request");
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(request, "extra")), 2);
    expectProgressLines(run.out, 7);
    EXPECT_EQ(run.err.rfind(kVersionLine, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Unknown action: cut\r\n"), std::string::npos);
}

TEST(fftrim, EmptyRequestListWritesAnEmptyResponseArray) {
    const dmtest::TempDir dir;
    const EngineRun run = dmtest::runEngineOnFile("{\"trims\": []}", dir.file("out.json"));
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::readFile(dir.file("out.json")), "{\n\t\"TrimResponses\":\t[]\n}");
    EXPECT_EQ(run.out, "{{\"currentFileIndex\": 0, \"progress\": 100}}\n");
    EXPECT_EQ(run.err, kVersionLine + "Output JSON: " + dir.file("out.json") + "\r\n");
}

TEST(fftrim, RequestArrayAndResponsePathFromTheRequestFile) {
    const dmtest::TempDir dir;
    const std::string named = dir.file("named.json");
    const EngineRun run =
        dmtest::runEngineOnFile("{\"trims\": [{\"Action\": \"x\"}], \"TrimRequests\": [" + wavInfo() +
                                    "], \"OutputJsonFile\": " + dmtest::jsonText(named) + "}",
                                dir.file("ignored.json"));
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ignored.json")));
    const dmtest::JsonDocument responses(cJSON_Parse(dmtest::readFile(named).c_str()));
    const cJSON* response =
        cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(responses.get(), "TrimResponses"), 0);
    EXPECT_EQ(dmtest::textOf(response, "FormatName"), "wav") << "TrimRequests is run, not trims";
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(responses.get(), "TrimResponses")), 1);
}

TEST(fftrim, WithoutACompleteResponseFileTheRunFails) {
    const dmtest::TempDir dir;
    const std::string response = dir.file("out.json");
    dmtest::writeFile(response, "earlier");
    struct Case {
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"{\"trims\": [", "Failed to parse input JSON. Error: "},
        {"{\"requests\": []}", "Array 'TrimRequests' was not found in the input JSON file."},
        {"{\"trims\": [], \"OutputJsonFile\": 3}", "Failed to create output JSON file (null)"},
        {"{\"trims\": [], \"OutputJsonFile\": " + dmtest::jsonText(dir.file("no/such/folder.json")) + "}",
         "Failed to create output JSON file " + dir.file("no/such/folder.json")},
        {"{\"trims\": [], \"OutputJsonFile\": " + dmtest::jsonText(dir.path()) + "}",
         "Failed to create output JSON file " + dir.path()},
    };
    for (const Case& c : cases) {
        const EngineRun run = dmtest::runEngineOnFile(c.content, response);
        EXPECT_EQ(run.code, kFFtrimResponseNotWritten) << c.content;
        EXPECT_NE(run.err.find(c.message + "\r\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << c.content;
        EXPECT_EQ(dmtest::readFile(response), "earlier") << "an earlier response file survives";
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(fftrim(dir.file("missing.json").c_str(), response.c_str()), kFFtrimResponseNotWritten);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to open " + dir.file("missing.json")),
              std::string::npos);

    dmtest::writeFile(dir.file("requests.json"), "{\"trims\": []}");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fftrim(dir.file("requests.json").c_str(), nullptr), kFFtrimResponseNotWritten);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "String 'OutputJsonFile' was not found in the input JSON file.\r\n"),
              std::string::npos);
    dmtest::expectNoTemporaryFiles(dir.path());
}

TEST(fftrim, OnlyLocalFilesAreOpened) {
    const dmtest::TempDir dir;
    std::filesystem::copy_file(dmtest::testMedia(dmtest::Media::Wav), dir.file("data:clip.wav"));
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const EngineRun run = dmtest::runEngine(
        "{\"Action\": \"info\", \"InputFile\": \"data:clip.wav\"}, {\"Action\": \"info\", \"InputFile\": "
        "\"http://127.0.0.1:9/clip.wav\"}, {\"Action\": \"info\", \"InputFile\": "
        "\"data:audio/wav;base64,AAAA\"}");
    std::filesystem::current_path(previous);
    EXPECT_EQ(dmtest::textOf(run.response(0), "FormatName"), "wav") << "a name with a colon is a file name";
    EXPECT_EQ(
        dmtest::memberTexts(run.result(1), "Error"),
        Texts{"avformat_open_input() on input file http://127.0.0.1:9/clip.wav. AvError: No such file or "
              "directory"});
    EXPECT_EQ(
        dmtest::memberTexts(run.result(2), "Error"),
        Texts{"avformat_open_input() on input file data:audio/wav;base64,AAAA. AvError: No such file or "
              "directory"});
}

// A folder that takes new files but may not be read (a drop box) cannot be opened to be synced after a
// rename: the trim and the responses are written all the same. Root reads every folder, so an ordinary
// user runs the engine.
TEST(fftrim, AFolderThatMayNotBeReadStillTakesTheOutputs) {
    const dmtest::TempDir dir;
    const bool root = geteuid() == 0;
    const uid_t user = root ? 65534 : geteuid();
    std::filesystem::copy_file(dmtest::testMedia(dmtest::Media::Wav), dir.file("tone.wav"));
    const std::string box = dir.file("box");
    std::filesystem::create_directory(box);
    ASSERT_EQ(chown(box.c_str(), user, static_cast<gid_t>(-1)), 0);
    std::filesystem::permissions(box,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::others_exec | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    dmtest::writeFile(
        dir.file("requests.json"),
        "{\"TrimRequests\": [" +
            dmtest::requestJson("trim", "sample", dir.file("tone.wav"),
                                "\"OutputFile\": " + dmtest::jsonText(box + "/cut.wav") +
                                    ", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2") +
            "]}");
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(user) != 0))
            _exit(2);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        _exit(fftrim(dir.file("requests.json").c_str(), (box + "/responses.json").c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::filesystem::permissions(box, std::filesystem::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dmtest::folderEntries(box), (Texts{"cut.wav", "responses.json"}));
    EXPECT_EQ(dmtest::readFile(box + "/responses.json").find("\"Error\""), std::string::npos);
}
