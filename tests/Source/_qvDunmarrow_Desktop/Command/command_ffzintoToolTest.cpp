#include "Command/command_ffzintoTool.h"

#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kEngineStart = "VERSION: fftrim 6.13.2\r\nOutput JSON: ";
const std::string kStars = "*******************************************\r\n";

class FFzintoToolCommand : public testing::Test {
protected:
    dmtest::TempDir home;
    dmtest::TempDir dir;

    std::string path(const std::string& name) const { return dir.file(name); }

    dmtest::ProcessOutput run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-ffzintoTool"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path());
    }

    dmtest::ProcessOutput runRequests(const std::string& content) {
        dmtest::writeFile(path("requests.json"), content);
        return run({path("requests.json"), path("responses.json")});
    }
};

using dmtest::expectOutput;

} // namespace

TEST_F(FFzintoToolCommand, TooFewArguments) {
    expectOutput(run({path("requests.json")}), 2, "",
                 "Impossible to call command_ffzintoTool with less than 2 parameters", "one path");
}

TEST_F(FFzintoToolCommand, RefusedRequestFilesNeverReachTheEngine) {
    struct Case {
        std::string content;
        const char* message;
    };
    const char* const unreadable = "FFzintoTool - Impossible to read JSON Input !";
    const Case cases[] = {
        {"not json", unreadable},
        {std::string(131000, '[') + std::string(131000, ']'), unreadable},
        {std::string("{\"trims\": []}\0{}", 16), unreadable},
        {"{\"trims\": [{\"action\": \"info\", \"InputFile\": \"a.wav\\u0000.bak\"}]}", unreadable},
        {"{\"trims\": [{\"action\": \"info\", \"MainStreamIndex\": " + std::string(100, '1') + "e308}]}",
         unreadable},
        {"{\"trims\": [{\"action\": \"info\", \"MainStreamIndex\": 4.363331e308}]}", unreadable},
        {"[{\"action\": \"info\"}]", "FFzintoTool - Main Object is not object"},
        {"{\"TrimRequests\": []}", "No trims in main json Object"},
        {"{\"trims\": {\"action\": \"info\"}}", "No trims in main json Object"},
        {"{\"trims\": [{\"action\": \"info\"}, 4]}", "Error Reading Json : Element in Array is not Object"},
        {"{\"trims\": [{\"Action\": \"info\"}]}", "Error object without action key !"},
        {"{\"trims\": [{\"action\": 2}]}", "Error object without action key !"},
        {"{\"trims\": [{\"action\": \"TRIM\"}, {}]}", "Error object without action key !"},
    };
    for (const Case& c : cases) {
        const std::string label = c.content.substr(0, 80);
        expectOutput(runRequests(c.content), 123, "",
                     std::string("FFzintoTool Checking Input returned error : ") + c.message, label);
        EXPECT_FALSE(fs::exists(path("responses.json"))) << label;
    }
    fs::remove(path("requests.json"));
    expectOutput(run({path("requests.json"), path("responses.json")}), 123, "",
                 "FFzintoTool Checking Input returned error : FFzintoTool - Impossible to read JSON Input !",
                 "missing request file");
}

// Responses are valid UTF-8 whatever bytes a request's path holds; the request file is not changed.
TEST_F(FFzintoToolCommand, InvalidUtf8OfARequestIsRepairedInTheResponse) {
    const std::string requests = "{\"trims\": [{\"action\": \"cut\", \"InputFile\": \"a\xFF.mov\"}]}";
    expectOutput(runRequests(requests), 0, "{{\"currentFileIndex\": 1, \"progress\": 100}}\n",
                 kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : a\xFF.mov\r\n" +
                     "Unknown action: cut\r\n" +
                     "Invalid UTF-8 in \"TrimResponses.Request.InputFile\" written as U+FFFD\r\n",
                 "invalid UTF-8");
    EXPECT_EQ(dmtest::readFile(path("responses.json")),
              "{\n\t\"TrimResponses\":\t[{\n\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"cut\",\n"
              "\t\t\t\t\"InputFile\":\t\"a\xEF\xBF\xBD.mov\"\n\t\t\t},\n\t\t\t\"Result\":\t{\n"
              "\t\t\t\t\"Error\":\t\"Unknown action: cut\"\n\t\t\t}\n\t\t}]\n}");
    EXPECT_EQ(dmtest::readFile(path("requests.json")), requests);
}

TEST_F(FFzintoToolCommand, EmptyRequestList) {
    expectOutput(runRequests("{\"trims\": []}"), 0, "{{\"currentFileIndex\": 0, \"progress\": 100}}\n",
                 kEngineStart + path("responses.json") + "\r\n", "empty list");
    EXPECT_EQ(dmtest::readFile(path("responses.json")), "{\n\t\"TrimResponses\":\t[]\n}");
}

TEST_F(FFzintoToolCommand, EachWrongRequestGetsItsOwnError) {
    const std::string missing = path("missing.wav");
    const dmtest::ProcessOutput output =
        runRequests("{\"trims\": [{\"action\": \"cut\", \"InputFile\": \"a.mov\"}, {\"action\": \"info\", "
                    "\"InputFile\": \"" +
                    missing + "\"}, {\"action\": \"info\", \"TimeMode\": \"Frames\", \"trim_in_v\": [1]}]}");
    const std::string openFailure =
        "avformat_open_input() on input file " + missing + ". AvError: No such file or directory";
    expectOutput(
        output, 0,
        "{{\"currentFileIndex\": 1, \"progress\": 33}}\n{{\"currentFileIndex\": 3, \"progress\": 100}}\n",
        kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : a.mov\r\n" +
            "Unknown action: cut\r\n" + kStars + "Processing : " + missing + "\r\n" + openFailure +
            "\r\nStartMainStreamFrameIndex/trim_in_v is not integer.\r\n",
        "three wrong requests");
    const std::string expected =
        "{\n\t\"TrimResponses\":\t[{\n"
        "\t\t\t\"Request\":\t{\n"
        "\t\t\t\t\"action\":\t\"cut\",\n"
        "\t\t\t\t\"InputFile\":\t\"a.mov\"\n"
        "\t\t\t},\n"
        "\t\t\t\"Result\":\t{\n"
        "\t\t\t\t\"Error\":\t\"Unknown action: cut\"\n"
        "\t\t\t}\n"
        "\t\t}, {\n"
        "\t\t\t\"Request\":\t{\n"
        "\t\t\t\t\"action\":\t\"info\",\n"
        "\t\t\t\t\"InputFile\":\t\"" +
        missing +
        "\"\n"
        "\t\t\t},\n"
        "\t\t\t\"Result\":\t{\n"
        "\t\t\t\t\"Error\":\t\"" +
        openFailure +
        "\"\n"
        "\t\t\t}\n"
        "\t\t}, {\n"
        "\t\t\t\"Request\":\t{\n"
        "\t\t\t\t\"action\":\t\"info\",\n"
        "\t\t\t\t\"TimeMode\":\t\"Frames\",\n"
        "\t\t\t\t\"trim_in_v\":\t[1]\n"
        "\t\t\t},\n"
        "\t\t\t\"Result\":\t{\n"
        "\t\t\t\t\"Error\":\t\"StartMainStreamFrameIndex/trim_in_v is not integer.\"\n"
        "\t\t\t}\n"
        "\t\t}]\n"
        "}";
    EXPECT_EQ(dmtest::readFile(path("responses.json")), expected);
}

TEST_F(FFzintoToolCommand, TrimsAndRefusesToOverwriteItsInput) {
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), path("in.wav"));
    const std::string input = path("in.wav");
    const std::string output = path("out.wav");
    const dmtest::ProcessOutput result = runRequests(
        "{\"trims\": [{\"action\": \"trim\", \"TimeMode\": \"sample\", \"InputFile\": \"" + input +
        "\", \"OutputFile\": \"" + output +
        "\", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2}, {\"action\": \"trim\", \"TimeMode\": "
        "\"sample\", \"InputFile\": \"" +
        input + "\", \"OutputFile\": \"" + input +
        "\", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2}]}");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : " + input +
                              "\r\n" + kStars + "Processing : " + input + "\r\nOutput file " + input +
                              " is the input file.\r\n");
    // Render progress depends on timing; the run opens at 0 and closes at 100.
    EXPECT_EQ(result.out.rfind("{{\"currentFileIndex\": 0, \"progress\": 0}}\n", 0), 0u) << result.out;
    const std::string closing = "{{\"currentFileIndex\": 2, \"progress\": 100}}\n";
    ASSERT_GE(result.out.size(), closing.size());
    EXPECT_EQ(result.out.substr(result.out.size() - closing.size()), closing) << result.out;
    const auto request = [](const std::string& from, const std::string& to) {
        return "\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"trim\",\n\t\t\t\t\"TimeMode\":\t\"sample\",\n"
               "\t\t\t\t\"InputFile\":\t\"" +
               from + "\",\n\t\t\t\t\"OutputFile\":\t\"" + to +
               "\",\n\t\t\t\t\"MainStreamIndex\":\t0,\n\t\t\t\t\"StartTime\":\t1,\n\t\t\t\t\"EndTime\":"
               "\t2\n\t\t\t},\n";
    };
    EXPECT_EQ(dmtest::readFile(path("responses.json")),
              "{\n\t\"TrimResponses\":\t[{\n" + request(input, output) +
                  "\t\t\t\"Result\":\t{\n\t\t\t}\n\t\t}, {\n" + request(input, input) +
                  "\t\t\t\"Result\":\t{\n\t\t\t\t\"Error\":\t\"Output file " + input +
                  " is the input file.\"\n\t\t\t}\n\t\t}]\n}");
    EXPECT_EQ(dmtest::probeMedia(output).streams.at(0).samples, 48000);
    EXPECT_EQ(dmtest::probeMedia(input).streams.at(0).samples, 3 * 48000);
}

TEST_F(FFzintoToolCommand, ResponseFileThatCannotBeWritten) {
    const std::string target = path("no/such/responses.json");
    expectOutput(runRequests("{\"trims\": [], \"OutputJsonFile\": \"" + target + "\"}"), 124, "",
                 kEngineStart + target + "\r\nFailed to create output JSON file " + target + "\r\n",
                 "response file in a missing folder");
}

TEST_F(FFzintoToolCommand, CallAndRefusalAreLogged) {
    const std::string product = home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    fs::create_directories(product);
    dmtest::writeFile(product + "/Dunmarrow_options.ini", "[General]\nlogging = INFO\n");
    runRequests("{\"TrimRequests\": []}");
    const std::string log = dmtest::readFile(product + "/Logs/Dunmarrow_ffzintoTool.log");
    for (const std::string& text :
         {std::string(" command_ffzintoTool|Calling FFzintoTool with : \n"),
          " command_ffzintoTool|    - jsonInput : " + path("requests.json") + "\n",
          " command_ffzintoTool|    - jsonOutput : " + path("responses.json") + "\n",
          std::string(" checkFFzintoToolInput|Checking FFzinto Input\n"), std::string("|ERR|"),
          std::string(
              " command_ffzintoTool|FFzintoTool Checking Input returned error : No trims in main json "
              "Object\n")}) {
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    }
}

// A trim onto its own input file is refused by the engine for that request alone (tested above).
TEST_F(FFzintoToolCommand, ResponsesOrTrimsThatNameTheRequestFileAreRefused) {
    const std::string requests = path("requests.json");
    const std::string responses = path("responses.json");
    const auto trimTo = [](const std::string& output) {
        return "{\"action\": \"trim\", \"in_file\": \"in.wav\", \"out_file\": \"" + output + "\"}";
    };
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    const struct {
        std::string content;
        std::string responses;
        std::string err;
    } cases[] = {
        {"{\"trims\": []}", requests,
         named("RESPONSES", requests) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [], \"OutputJsonFile\": \"" + path("./requests.json") + "\"}", responses,
         named("RESPONSES", path("./requests.json")) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [" + trimTo(requests) + "]}", responses,
         named("OutputFile", requests) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [" + trimTo(responses) + "]}", responses,
         named("OutputFile", responses) + " names output " + named("RESPONSES", responses)},
        // The engine reads "TrimRequests" before "trims", and runs the members of an object as requests.
        {"{\"trims\": [], \"TrimRequests\": {\"first\": " + trimTo(requests) + "}}", responses,
         named("OutputFile", requests) + " names input " + named("REQUESTS", requests)},
    };
    for (const auto& c : cases) {
        dmtest::writeFile(requests, c.content);
        expectOutput(run({requests, c.responses}), 251, "", "Output " + c.err, c.err);
        EXPECT_EQ(dmtest::readFile(requests), c.content) << c.err;
        EXPECT_FALSE(fs::exists(responses)) << c.err;
    }
}

// Partial trims of killed runs beside the outputs go before the engine runs; a running process's stay.
TEST_F(FFzintoToolCommand, PartialTrimsOfEndedRunsAreRemoved) {
    fs::create_directories(path("out"));
    const std::string dead = path("out/.fftrim-" + std::to_string(dmtest::endedProcessId()) + "-0");
    const std::string live = path("out/.fftrim-" + std::to_string(getpid()) + "-0");
    dmtest::writeFile(dead, "partial");
    dmtest::writeFile(live, "partial");
    const std::string request =
        "{\"action\": \"cut\", \"in_file\": \"in.wav\", \"out_file\": \"" + path("out/cut.wav") + "\"}";

    EXPECT_EQ(runRequests("{\"trims\": [" + request + "]}").exitCode, 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
}

TEST_F(FFzintoToolCommand, AFifoGivenAsTheRequestFileIsRefused) {
    dmtest::WatchedFifo fifo(path("requests.fifo"));
    const dmtest::ProcessOutput output = run({fifo.path(), path("responses.json")});

    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    expectOutput(output, 123, "",
                 "FFzintoTool Checking Input returned error : FFzintoTool - Impossible to read JSON Input !",
                 "FIFO");
    EXPECT_FALSE(fs::exists(path("responses.json")));
}
