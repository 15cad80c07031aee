/*
 * Runs the desktop executable as a child process with "-ffzintoTool", a request JSON path and a
 * response JSON path, and checks what a caller can observe: exit code, progress lines on standard
 * output, messages on standard error, the response file and the folders left behind. The fixture
 * gives each test its own home and work folder, and its helpers write the requests and start the
 * process. The exit codes separate the stages: 2 for missing arguments, 123 for a request file
 * that cannot be used, 251 for outputs that clash, 124 for a response file that cannot be created.
 * A request that fails inside an accepted file still ends in 0, and its error is found in that
 * request's "Result". Later tests add FIFOs, devices, a bind mount, a closed output pipe and a
 * system call trace around the same command.
 */
#include "Command/command_ffzintoTool.h"

#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/SpecialFiles.h"
#include "support/StartedProcess.h"
#include "support/SyscallTrace.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WatchedFifo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Opens standard error once the request file is accepted. It stops before the response path, so
// each test appends the path it expects plus "\r\n"; a refused file must show none of this.
const std::string kEngineStart = "VERSION: fftrim 6.13.2\r\nOutput JSON: ";
// Comes before each "Processing : " line, so it appears once per request that gets that far, not
// once per run.
const std::string kStars = "*******************************************\r\n";

// GoogleTest builds a new fixture for each test, so no files or settings carry over between tests.
// Within one test the folders are shared, and loops over several cases must clear or account for
// what the previous case left.
class FFzintoToolCommand : public testing::Test {
protected:
    // Passed to the child as its home, so options and logs are looked up here. Keeping it apart
    // from the work folder matters to the tests that compare the whole work folder before and
    // after a run.
    dmtest::TempDir home;
    dmtest::TempDir dir;

    // Only builds a name inside the work folder and creates nothing, which is why tests can also
    // use it for files that must be missing.
    std::string path(const std::string& name) const { return dir.file(name); }

    // Puts the command switch in front, so callers pass only the paths. Tests that need a mount, a
    // trace or an open pipe start the executable by other means and must spell the switch out
    // themselves.
    dmtest::ProcessOutput run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"-ffzintoTool"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path());
    }

    // Overwrites requests.json on each call but leaves an existing responses.json alone, so a test
    // that calls this twice cannot take the presence of a response file as proof of the latest
    // run.
    dmtest::ProcessOutput runRequests(const std::string& content) {
        dmtest::writeFile(path("requests.json"), content);
        return run({path("requests.json"), path("responses.json")});
    }
};

using dmtest::expectOutput;

} // namespace

// The switch itself does not count as a parameter: with one path the child receives two arguments
// and must still refuse.
TEST_F(FFzintoToolCommand, TooFewArguments) {
    expectOutput(run({path("requests.json")}), 2, "",
                 "Impossible to call command_ffzintoTool with less than 2 parameters", "one path");
}

// Each case must end in 123 with an empty standard output and without the engine's start line,
// which shows that the refusal comes before any request is run.
TEST_F(FFzintoToolCommand, RefusedRequestFilesNeverReachTheEngine) {
    struct Case {
        std::string content;
        const char* message;
    };
    const char* const unreadable = "FFzintoTool - Impossible to read JSON Input !";
    // The last case pairs a present but unknown action with an object that has none. The error is
    // about the missing key, so all elements are checked before the first one is run; an unknown
    // action alone passes this check and fails later in its response.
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
        // Keeps a failure message short: the nested array case alone is 262000 characters long.
        const std::string label = c.content.substr(0, 80);
        expectOutput(runRequests(c.content), 123, "",
                     std::string("FFzintoTool Checking Input returned error : ") + c.message, label);
        // Holds for the whole loop because no case may create the file; the first one that did
        // would make the later cases fail as well.
        EXPECT_FALSE(fs::exists(path("responses.json"))) << label;
    }
    // The last case left its request file behind, so it has to go before the missing file can be
    // tested. The message is the same as for a file that exists but does not parse.
    fs::remove(path("requests.json"));
    expectOutput(run({path("requests.json"), path("responses.json")}), 123, "",
                 "FFzintoTool Checking Input returned error : FFzintoTool - Impossible to read JSON Input !",
                 "missing request file");
}

// Responses are valid UTF-8 whatever bytes a request's path holds; the request file is not changed.
TEST_F(FFzintoToolCommand, InvalidUtf8OfARequestIsRepairedInTheResponse) {
    // The lone byte 0xFF can never occur in valid UTF-8. It stands in a file name because paths on
    // Unix are plain bytes and may hold it.
    const std::string requests = "{\"trims\": [{\"action\": \"cut\", \"InputFile\": \"a\xFF.mov\"}]}";
    // The "Processing" line still carries the raw byte; only the response is repaired, and the
    // extra message names the JSON member where that happened.
    expectOutput(runRequests(requests), 0, "{{\"currentFileIndex\": 1, \"progress\": 100}}\n",
                 kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : a\xFF.mov\r\n" +
                     "Unknown action: cut\r\n" +
                     "Invalid UTF-8 in \"TrimResponses.Request.InputFile\" written as U+FFFD\r\n",
                 "invalid UTF-8");
    // One bad byte becomes the three bytes EF BF BD, the UTF-8 form of U+FFFD, so the echoed path
    // no longer equals the requested one.
    EXPECT_EQ(dmtest::readFile(path("responses.json")),
              "{\n\t\"TrimResponses\":\t[{\n\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"cut\",\n"
              "\t\t\t\t\"InputFile\":\t\"a\xEF\xBF\xBD.mov\"\n\t\t\t},\n\t\t\t\"Result\":\t{\n"
              "\t\t\t\t\"Error\":\t\"Unknown action: cut\"\n\t\t\t}\n\t\t}]\n}");
    EXPECT_EQ(dmtest::readFile(path("requests.json")), requests);
}

TEST_F(FFzintoToolCommand, EmptyRequestList) {
    // With no requests the run still prints a closing line, index 0 at 100 percent, and still
    // writes a response file with an empty array.
    expectOutput(runRequests("{\"trims\": []}"), 0, "{{\"currentFileIndex\": 0, \"progress\": 100}}\n",
                 kEngineStart + path("responses.json") + "\r\n", "empty list");
    EXPECT_EQ(dmtest::readFile(path("responses.json")), "{\n\t\"TrimResponses\":\t[]\n}");
}

TEST_F(FFzintoToolCommand, EachWrongRequestGetsItsOwnError) {
    const std::string missing = path("missing.wav");
    // Three different failures in one file: an unknown action, a medium that does not exist, and a
    // member of the wrong type. Each must leave the following requests to run.
    const dmtest::ProcessOutput output =
        runRequests("{\"trims\": [{\"action\": \"cut\", \"InputFile\": \"a.mov\"}, {\"action\": \"info\", "
                    "\"InputFile\": \"" +
                    missing + "\"}, {\"action\": \"info\", \"TimeMode\": \"Frames\", \"trim_in_v\": [1]}]}");
    // Used twice below, because the text on standard error and the "Error" in the response must be
    // the same.
    const std::string openFailure =
        "avformat_open_input() on input file " + missing + ". AvError: No such file or directory";
    // The exit code stays 0 although every request fails. The first finished request of three
    // reports 33, the second prints no line of its own, and the run closes with index 3 at 100.
    // The third request has no "InputFile", and its error comes without stars or a "Processing"
    // line.
    expectOutput(
        output, 0,
        "{{\"currentFileIndex\": 1, \"progress\": 33}}\n{{\"currentFileIndex\": 3, \"progress\": 100}}\n",
        kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : a.mov\r\n" +
            "Unknown action: cut\r\n" + kStars + "Processing : " + missing + "\r\n" + openFailure +
            "\r\nStartMainStreamFrameIndex/trim_in_v is not integer.\r\n",
        "three wrong requests");
    // Responses keep the order of the requests, and each echoes its request with the names the
    // caller used: "trim_in_v" stays as written although the error text also gives its longer
    // name. The comparison is byte for byte, so tabs and line breaks are part of the expectation.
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

// Covers a successful trim from end to end; the source is copied into the work folder so that the
// shared test medium is not at risk.
TEST_F(FFzintoToolCommand, TrimWritesItsOutput) {
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), path("in.wav"));
    const std::string input = path("in.wav");
    const std::string output = path("out.wav");
    const std::string requestJson = "{\"action\": \"trim\", \"TimeMode\": \"sample\", \"InputFile\": \"" +
                                    input + "\", \"OutputFile\": \"" + output +
                                    "\", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2}";
    // Taken before the run, to prove at the end that trimming leaves its source untouched.
    const std::string inputBytes = dmtest::readFile(input);
    const dmtest::ProcessOutput result = runRequests("{\"trims\": [" + requestJson + "]}");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : " + input + "\r\n");
    // Render progress depends on timing; the run opens at 0 and closes at 100: with the trim's own last
    // line when it was not throttled, else with the closing line after the last request.
    EXPECT_EQ(result.out.rfind("{{\"currentFileIndex\": 0, \"progress\": 0}}\n", 0), 0u) << result.out;
    // Starts the search one character before the final newline, so it finds the one that ends the
    // previous line. For "A\nB\n" the size is 4, the search starts at 2, finds 1, and the text
    // from 2 on is "B\n". With a single line nothing is found, and npos + 1 wraps to 0, which
    // yields the whole text.
    const std::string lastLine = result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
    EXPECT_THAT(lastLine, testing::AnyOf("{{\"currentFileIndex\": 0, \"progress\": 100}}\n",
                                         "{{\"currentFileIndex\": 1, \"progress\": 100}}\n"))
        << result.out;
    // A successful trim has an empty "Result" object; the absence of "Error" is what marks
    // success.
    EXPECT_EQ(dmtest::readFile(path("responses.json")),
              "{\n\t\"TrimResponses\":\t[{\n\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"trim\",\n"
              "\t\t\t\t\"TimeMode\":\t\"sample\",\n\t\t\t\t\"InputFile\":\t\"" +
                  input + "\",\n\t\t\t\t\"OutputFile\":\t\"" + output +
                  "\",\n\t\t\t\t\"MainStreamIndex\":\t0,\n\t\t\t\t\"StartTime\":\t1,\n\t\t\t\t\"EndTime\":"
                  "\t2\n\t\t\t},\n\t\t\t\"Result\":\t{\n\t\t\t}\n\t\t}]\n}");
    // The range from 1 to 2 must give exactly 48000 samples, so an end that was off by even one
    // sample would fail here.
    EXPECT_EQ(dmtest::probeMedia(output).streams.at(0).samples, 48000);
    EXPECT_EQ(dmtest::readFile(input), inputBytes);
}

TEST_F(FFzintoToolCommand, ResponseFileThatCannotBeWritten) {
    // The parent folders are not created, so opening the file must fail. The path comes from
    // "OutputJsonFile", which takes precedence over the response path given as an argument: both
    // messages name this target.
    const std::string target = path("no/such/responses.json");
    expectOutput(runRequests("{\"trims\": [], \"OutputJsonFile\": \"" + target + "\"}"), 124, "",
                 kEngineStart + target + "\r\nFailed to create output JSON file " + target + "\r\n",
                 "response file in a missing folder");
}

TEST_F(FFzintoToolCommand, CallAndRefusalAreLogged) {
    const std::string product = home.path() + "/Library/Application Support/Tessivane/Dunmarrow";
    // The options file has to be in place before the child starts, and its folder does not exist
    // in a fresh home. The log folder is not created here, so it has to come from the run itself.
    fs::create_directories(product);
    dmtest::writeFile(product + "/Dunmarrow_options.ini", "[General]\nlogging = INFO\n");
    runRequests("{\"TrimRequests\": []}");
    const std::string log = dmtest::readFile(product + "/Logs/Dunmarrow_ffzintoTool.log");
    // Each entry is searched for on its own, so their order in the log is not checked. The
    // literals are wrapped in std::string because a braced list in a range-based for needs a
    // single element type.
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

// The response file and every "OutputFile" are outputs, the request file and every "InputFile" inputs: an
// output that names an input (which the engine would replace) or another output (which would hold only
// the last trim) refuses the whole request file before anything is written.
TEST_F(FFzintoToolCommand, OutputsThatNameAnInputOrEachOtherAreRefused) {
    const std::string requests = path("requests.json");
    const std::string responses = path("responses.json");
    const std::string medium = path("a.wav");
    const std::string other = path("b.wav");
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), medium);
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), other);
    // Has to exist for "sub/../a.wav" to be a usable path, since the kernel walks through "sub"
    // before it goes back up.
    fs::create_directory(path("sub"));
    fs::create_directories(path("a/b"));
    // Makes "lnk/.." lead to "a" and not to the work folder. Merely striking out "lnk/.." as text
    // would give out.wav in the work folder and miss the clash with a/out.wav.
    fs::create_directory_symlink(path("a/b"), path("lnk"));
    // Uses the short member names, while the expected messages say "InputFile" and "OutputFile":
    // the check has to recognise both spellings and reports the long one.
    const auto trim = [](const std::string& input, const std::string& output) {
        return "{\"action\": \"trim\", \"TimeMode\": \"sample\", \"in_file\": \"" + input +
               "\", \"out_file\": \"" + output + "\", \"MainStreamIndex\": 0, \"StartTime\": 1}";
    };
    const std::string info = "{\"action\": \"info\", \"InputFile\": \"" + medium + "\"}";
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    // "responses" is the second command line argument, which "OutputJsonFile" in the content may
    // override. "err" leaves out the leading "Output ", which the loop adds.
    const struct {
        std::string content;
        std::string responses;
        std::string err;
    } cases[] = {
        {"{\"trims\": []}", requests,
         named("RESPONSES", requests) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [], \"OutputJsonFile\": \"" + path("./requests.json") + "\"}", responses,
         named("RESPONSES", path("./requests.json")) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [" + trim(medium, requests) + "]}", responses,
         named("OutputFile", requests) + " names input " + named("REQUESTS", requests)},
        {"{\"trims\": [" + trim(medium, responses) + "]}", responses,
         named("OutputFile", responses) + " names output " + named("RESPONSES", responses)},
        // The engine reads "TrimRequests" before "trims", and runs the members of an object as requests.
        {"{\"trims\": [], \"TrimRequests\": {\"first\": " + trim(medium, requests) + "}}", responses,
         named("OutputFile", requests) + " names input " + named("REQUESTS", requests)},
        // The response file over a medium, given as the argument or in the request file.
        {"{\"trims\": [" + info + "]}", medium,
         named("RESPONSES", medium) + " names input " + named("InputFile", medium)},
        {"{\"trims\": [" + info + "], \"OutputJsonFile\": \"" + medium + "\"}", responses,
         named("RESPONSES", medium) + " names input " + named("InputFile", medium)},
        // A trim over its own medium, or over the medium of another request.
        {"{\"trims\": [" + trim(medium, medium) + "]}", responses,
         named("OutputFile", medium) + " names input " + named("InputFile", medium)},
        {"{\"trims\": [" + info + ", " + trim(other, path("sub/../a.wav")) + "]}", responses,
         named("OutputFile", path("sub/../a.wav")) + " names input " + named("InputFile", medium)},
        // Two trims into one file.
        {"{\"trims\": [" + trim(medium, path("out.wav")) + ", " + trim(other, path("sub/../out.wav")) + "]}",
         responses,
         named("OutputFile", path("sub/../out.wav")) + " names output " +
             named("OutputFile", path("out.wav"))},
        // "lnk/.." is the folder above the link's target, as the kernel reads it.
        {"{\"trims\": [" + trim(medium, path("lnk/../out.wav")) + ", " + trim(other, path("a/out.wav")) +
             "]}",
         responses,
         named("OutputFile", path("a/out.wav")) + " names output " +
             named("OutputFile", path("lnk/../out.wav"))},
        {"{\"trims\": [" + trim(medium, path("lnk/../cut.wav")) + "]}", path("a/cut.wav"),
         named("OutputFile", path("lnk/../cut.wav")) + " names output " +
             named("RESPONSES", path("a/cut.wav"))},
    };
    // The snapshot is taken after the request file is written, so any difference comes from the
    // run. This also covers the cases in which the request file itself is named as an output.
    for (const auto& c : cases) {
        dmtest::writeFile(requests, c.content);
        const auto before = dmtest::folderTree(dir.path());
        // Standard error holds the refusal and no engine start line, so not even a harmless
        // request in the same file is run.
        expectOutput(run({requests, c.responses}), 251, "", "Output " + c.err, c.err);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << c.err;
    }
}

// A folder seen through a bind mount is the same folder: a trim into it and the response file in the
// folder itself are one file.
TEST_F(FFzintoToolCommand, OutputsThatNameEachOtherThroughABindMountAreRefused) {
    fs::create_directory(path("real"));
    fs::create_directory(path("bound"));
    // Mounting needs rights that not every system grants. The skip returns from the test body, so
    // nothing below runs without a working mount.
    if (!dmtest::canBindMount(path("real"), path("bound")))
        GTEST_SKIP() << "this system lets no test mount a folder";
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), path("a.wav"));
    const std::string request = "{\"action\": \"trim\", \"TimeMode\": \"sample\", \"in_file\": \"" +
                                path("a.wav") + "\", \"out_file\": \"" + path("bound/cut.wav") +
                                "\", \"MainStreamIndex\": 0, \"StartTime\": 1}";
    dmtest::writeFile(path("requests.json"), "{\"trims\": [" + request + "]}");
    const auto before = dmtest::folderTree(dir.path());

    // Neither cut.wav exists yet, so the two names cannot be matched by comparing files; the match
    // has to come from their folders. Resolving symbolic links would not help, because a bind
    // mount is not a link and both paths would stay different.
    expectOutput(dmtest::runWithBindMount(path("real"), path("bound"), DM_DESKTOP_EXE,
                                          {"-ffzintoTool", path("requests.json"), path("real/cut.wav")},
                                          home.path()),
                 251, "",
                 "Output OutputFile \"" + path("bound/cut.wav") + "\" names output RESPONSES \"" +
                     path("real/cut.wav") + "\"",
                 "bind mount");
    EXPECT_EQ(dmtest::folderTree(dir.path()), before);
}

// An "info" request writes nothing under its "OutputFile", whatever it names.
TEST_F(FFzintoToolCommand, OutputFilesOfInfoRequestsAreNoOutputs) {
    const std::string medium = path("a.wav");
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), medium);
    // Names its own medium as output, and the same request is listed twice. Counted as an output,
    // the file would break both rules, over an input and over another output, and the run would
    // end in 251 instead of 0.
    const std::string info = "{\"action\": \"info\", \"MainStreamIndex\": 0, \"InputFile\": \"" + medium +
                             "\", \"OutputFile\": \"" + medium + "\"}";
    dmtest::writeFile(path("requests.json"), "{\"trims\": [" + info + ", " + info + "]}");
    const std::string before = dmtest::readFile(medium);

    EXPECT_EQ(run({path("requests.json"), path("responses.json")}).exitCode, 0);
    EXPECT_EQ(dmtest::readFile(medium), before);
    EXPECT_TRUE(fs::exists(path("responses.json")));
}

// Partial trims and responses of killed runs beside the outputs and the response file go before the
// engine runs: the folders the engine writes in, and the files earlier versions wrote; a link named like
// one goes as a link. A running process's stay.
TEST_F(FFzintoToolCommand, PartialFilesOfEndedRunsAreRemoved) {
    // The process id inside the name decides: this one belongs to a process that has ended, so
    // files bearing it are leftovers.
    const std::string ended = std::to_string(dmtest::endedProcessId());
    // This test process is alive during the whole run, so a file with its id must be treated as
    // still in use.
    const std::string own = ".fftrim-" + std::to_string(getpid()) + "-0";
    fs::create_directories(path("elsewhere"));
    dmtest::writeFile(path("elsewhere/kept"), "the user's");
    // Plants the same four entries in both folders: a folder with content, a plain file, a link to
    // a folder, and the live process's file. Following the link while deleting would destroy
    // "kept", which is checked at the end.
    for (const char* folder : {"out", "answers"}) {
        const std::string in = path(folder) + "/";
        fs::create_directories(in + ".fftrim-" + ended + "-Ab12Cd");
        dmtest::writeFile(in + ".fftrim-" + ended + "-Ab12Cd/file", "partial");
        dmtest::writeFile(in + ".fftrim-" + ended + "-0", "partial");
        fs::create_directory_symlink(path("elsewhere"), in + ".fftrim-" + ended + "-link");
        dmtest::writeFile(in + own, "partial");
    }
    // The medium is missing, so the trim fails and adds nothing to "out". Its folder must be
    // cleaned all the same, since cleaning depends on the named output and not on a successful
    // trim.
    const std::string request = "{\"action\": \"trim\", \"in_file\": \"" + path("missing.wav") +
                                "\", \"out_file\": \"" + path("out/cut.wav") + "\"}";
    dmtest::writeFile(path("requests.json"), "{\"trims\": [" + request + "]}");

    EXPECT_EQ(run({path("requests.json"), path("answers/responses.json")}).exitCode, 0);
    EXPECT_EQ(dmtest::folderEntries(path("out")), std::vector<std::string>{own});
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    EXPECT_EQ(dmtest::folderEntries(path("answers")), (std::vector<std::string>{own, "responses.json"}));
    EXPECT_EQ(dmtest::folderFiles(path("elsewhere")),
              (std::map<std::string, std::string>{{"kept", "the user's"}}));
}

TEST_F(FFzintoToolCommand, AFifoGivenAsTheRequestFileIsRefused) {
    // Opening a FIFO for reading normally waits for a writer, and here none is expected. The
    // watcher has to exist before the command starts, so that a blocked run is noticed and does
    // not hang the test.
    dmtest::WatchedFifo fifo(path("requests.fifo"));
    const dmtest::ProcessOutput output = run({fifo.path(), path("responses.json")});

    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    expectOutput(output, 123, "",
                 "FFzintoTool Checking Input returned error : FFzintoTool - Impossible to read JSON Input !",
                 "FIFO");
    EXPECT_FALSE(fs::exists(path("responses.json")));
}

// The engine refuses a medium that is no regular file at once, in that request's response.
TEST_F(FFzintoToolCommand, AFifoGivenAsAMediumIsRefusedAtOnce) {
    dmtest::WatchedFifo fifo(path("clip.mov"));
    const std::string request = "{\"action\": \"info\", \"InputFile\": \"" + fifo.path() + "\"}";
    // Unlike a FIFO given as the request file, which ends the command with 123, this affects one
    // request only: the run ends in 0 and the refusal appears on standard error and in the
    // response.
    const dmtest::ProcessOutput output = runRequests("{\"trims\": [" + request + "]}");

    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    const std::string refusal = "Input file " + fifo.path() + " is not a regular file.";
    expectOutput(
        output, 0,
        "{{\"currentFileIndex\": 0, \"progress\": 0}}\n{{\"currentFileIndex\": 1, \"progress\": 100}}\n",
        kEngineStart + path("responses.json") + "\r\n" + kStars + "Processing : " + fifo.path() + "\r\n" +
            refusal + "\r\n",
        "FIFO medium");
    EXPECT_EQ(dmtest::readFile(path("responses.json")),
              "{\n\t\"TrimResponses\":\t[{\n\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"info\",\n"
              "\t\t\t\t\"InputFile\":\t\"" +
                  fifo.path() + "\"\n\t\t\t},\n\t\t\t\"Result\":\t{\n\t\t\t\t\"Error\":\t\"" + refusal +
                  "\"\n\t\t\t}\n\t\t}]\n}");
}

// A FIFO or a device in the place of an output stays as it is: a trim into it fails in its response, and
// a response file there cannot be written.
TEST_F(FFzintoToolCommand, ADeviceOrFifoAtAnOutputIsNeverReplaced) {
    fs::copy_file(dmtest::testMedia(dmtest::Media::Wav), path("a.wav"));
    const std::string medium = path("a.wav");
    for (const dmtest::SpecialFile kind : {dmtest::SpecialFile::Fifo, dmtest::SpecialFile::Device}) {
        const std::string label = dmtest::specialFileName(kind);
        // Both kinds use the same names, so the special files and the response of the previous
        // round must go first; otherwise the second kind could not be created at its path.
        fs::remove_all(path("out"));
        fs::remove(path("responses.json"));
        fs::create_directory(path("out"));
        // A kind that cannot be made is recorded as a failure, and the loop goes on so that the
        // other kind is still tested.
        if (!dmtest::makeSpecialFile(kind, path("out/cut.wav")) ||
            !dmtest::makeSpecialFile(kind, path("out/responses.json"))) {
            ADD_FAILURE() << "could not make a " << label;
            continue;
        }
        const std::string request = "{\"action\": \"trim\", \"TimeMode\": \"sample\", \"in_file\": \"" +
                                    medium + "\", \"out_file\": \"" + path("out/cut.wav") +
                                    "\", \"MainStreamIndex\": 0, \"StartTime\": 1, \"EndTime\": 2}";
        dmtest::writeFile(path("requests.json"), "{\"trims\": [" + request + "]}");
        // Taken before the first run, so the regular responses.json is not in it. That entry is
        // erased from both later snapshots to leave only what should be unchanged.
        const auto before = dmtest::folderTree(dir.path());

        const dmtest::ProcessOutput trimmed = run({path("requests.json"), path("responses.json")});
        const std::string refusal = "Output file " + path("out/cut.wav") + " is not a regular file.";
        EXPECT_EQ(trimmed.exitCode, 0) << label;
        EXPECT_EQ(trimmed.err, kEngineStart + path("responses.json") + "\r\n" + kStars +
                                   "Processing : " + medium + "\r\n" + refusal + "\r\n")
            << label;
        EXPECT_EQ(dmtest::readFile(path("responses.json")),
                  "{\n\t\"TrimResponses\":\t[{\n\t\t\t\"Request\":\t{\n\t\t\t\t\"action\":\t\"trim\",\n"
                  "\t\t\t\t\"TimeMode\":\t\"sample\",\n\t\t\t\t\"in_file\":\t\"" +
                      medium + "\",\n\t\t\t\t\"out_file\":\t\"" + path("out/cut.wav") +
                      "\",\n\t\t\t\t\"MainStreamIndex\":\t0,\n\t\t\t\t\"StartTime\":\t1,\n"
                      "\t\t\t\t\"EndTime\":\t2\n\t\t\t},\n\t\t\t\"Result\":\t{\n\t\t\t\t\"Error\":\t\"" +
                      refusal + "\"\n\t\t\t}\n\t\t}]\n}")
            << label;
        auto after = dmtest::folderTree(dir.path());
        after.erase("responses.json");
        EXPECT_TRUE(after == before) << label; // not printed: the medium is large

        // Uses the same requests again, now with the special file as the response target. Standard
        // error has no "Processing" line, so the run stops at the response file before it handles
        // the trim.
        expectOutput(run({path("requests.json"), path("out/responses.json")}), 124, "",
                     kEngineStart + path("out/responses.json") + "\r\nFailed to create output JSON file " +
                         path("out/responses.json") + "\r\n",
                     label + " as the response file");
        after = dmtest::folderTree(dir.path());
        after.erase("responses.json");
        EXPECT_TRUE(after == before) << label; // not printed: the medium is large
    }
}

// The panel may go away mid-run: once the first progress line is read, standard output is closed. The run
// goes on without its lines: the trim and the responses are those of an undisturbed run, byte for byte,
// the medium is as it was and nothing temporary is left.
TEST_F(FFzintoToolCommand, AClosedStandardOutputEndsNoRunUncleanly) {
    // Read from its shared location without a copy, so the final comparison also protects the
    // medium that other tests use.
    const std::string input = dmtest::testMedia(dmtest::Media::Gop12Mov);
    const std::string inputBytes = dmtest::readFile(input);
    fs::create_directories(path("out"));
    fs::create_directories(path("answers"));
    dmtest::writeFile(path("requests.json"),
                      "{\"trims\": [{\"action\": \"trim\", \"TimeMode\": \"frame\", \"MainStreamIndex\": 0, "
                      "\"trim_in_v\": 12, \"trim_out_v\": 60, \"InputFile\": \"" +
                          input + "\", \"OutputFile\": \"" + path("out/cut.mov") + "\"}]}");
    // Both runs take the same arguments and request file. The responses echo the paths of the
    // request, so different output names would spoil the comparison byte for byte.
    const std::vector<std::string> args = {path("requests.json"), path("answers/responses.json")};
    // The undisturbed run supplies the reference, so the test stops here if it fails.
    ASSERT_EQ(run(args).exitCode, 0);
    const std::string cut = dmtest::readFile(path("out/cut.mov"));
    const std::string responses = dmtest::readFile(path("answers/responses.json"));
    // Without removing these, files left from the reference run could pass for results of the
    // disturbed one.
    fs::remove(path("out/cut.mov"));
    fs::remove(path("answers/responses.json"));

    dmtest::StartedProcess engine(DM_DESKTOP_EXE, {"-ffzintoTool", args[0], args[1]}, home.path(), "",
                                  dmtest::StartedProcess::Output::Pipe);
    // Waiting for a line proves that the run is under way before its output is closed. Closing at
    // once might hit the process before it has started work.
    const std::string first = engine.readLine();
    engine.closeOutput();
    const dmtest::ProcessOutput ended = engine.wait();

    EXPECT_EQ(first, "{{\"currentFileIndex\": 0, \"progress\": 0}}\n");
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process. A
    // signal of 0 together with exit code 0 shows that the run outlived it and ended by itself.
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_EQ(dmtest::readFile(path("answers/responses.json")), responses);
    EXPECT_TRUE(dmtest::readFile(path("out/cut.mov")) == cut); // not printed: a medium
    EXPECT_EQ(dmtest::folderEntries(path("out")), std::vector<std::string>{"cut.mov"});
    EXPECT_EQ(dmtest::folderEntries(path("answers")), std::vector<std::string>{"responses.json"});
    EXPECT_TRUE(dmtest::readFile(input) == inputBytes);
}

// After a crash a rename can survive while the data it names does not: each trim and the responses reach
// the disk before their names, and their names before the run ends.
TEST_F(FFzintoToolCommand, OutputsReachTheDiskBeforeTheirNames) {
    const std::string trim = "{\"action\": \"trim\", \"TimeMode\": \"frame\", \"MainStreamIndex\": 0, "
                             "\"trim_in_v\": 12, \"trim_out_v\": 36, \"InputFile\": \"" +
                             dmtest::testMedia(dmtest::Media::Gop12Mov) + "\", \"OutputFile\": \"" +
                             path("cut.mov") + "\"}";
    dmtest::writeFile(path("requests.json"), "{\"trims\": [" + trim + "]}");
    std::string trace;
    // The trace records the calls of the run so that their order can be checked afterwards; the
    // finished files alone would look the same with or without syncing.
    const dmtest::ProcessOutput output = dmtest::runTraced(
        dmtest::publishingCalls(), DM_DESKTOP_EXE,
        {"-ffzintoTool", path("requests.json"), path("responses.json")}, home.path(), &trace);
    ASSERT_EQ(output.exitCode, 0) << output.err;
    // A failed trim also ends in exit code 0, so the response must be searched for an error.
    // Otherwise the trace could be judged without a trim having been published.
    EXPECT_EQ(dmtest::readFile(path("responses.json")).find("\"Error\""), std::string::npos);
    // Returns the outputs that break the order, so an empty list is the passing result. Both the
    // trim and the response file are named, since each must follow the rule.
    EXPECT_EQ(dmtest::unsyncedPublications(trace, {path("cut.mov"), path("responses.json")}),
              std::vector<std::string>{});
}
