/*
 * Drives the trim engine with JSON requests and checks what a caller sees of it: the exit code,
 * the response JSON, the progress lines on stdout and the messages on stderr. The early tests pin
 * down the contract of a run: failed requests are reported in their responses, while a response
 * file that cannot be written fails the run itself. Later ones cover file names, folder rights and
 * media with timestamps out of order. For those media a fixture builds the files first, a table
 * turns them into requests for a single run, and the responses are matched to the table by index.
 */
#include "fftrim/fftrim.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/TransportStream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using dmtest::EngineRun;
using Texts = std::vector<std::string>;

// The engine's stderr lines end in CRLF. One test compares the whole of stderr with this line and
// the path line after it, so a new version number must be entered here too.
const std::string kVersionLine = "VERSION: fftrim 6.13.2\r\n";

// A request that succeeds. Put among failing ones, it shows that an error does not carry over into
// a later response.
std::string wavInfo() {
    return dmtest::requestJson("info", "", dmtest::testMedia(dmtest::Media::Wav));
}

// Every line is a progress line, the fractions never fall, and the last one says 100: the end of the last
// request, or the closing line when that one was throttled.
void expectProgressLines(const std::string& out, int requests) {
    // The doubled braces are part of the expected output. regex_match takes the whole line, so
    // stray text before or after the object fails as well.
    static const std::regex progressLine(R"(\{\{"currentFileIndex": (\d+), "progress": (\d+)\}\})");
    std::istringstream lines(out);
    int lastIndex = 0;
    int lastProgress = 0;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch match;
        // ASSERT leaves only this helper; the calling test goes on with its next statement.
        ASSERT_TRUE(std::regex_match(line, match, progressLine)) << line;
        lastIndex = std::stoi(match[1]);
        const int progress = std::stoi(match[2]);
        // The comparison runs on across a change of file index, so progress has to be that of the
        // whole run and may not start again at 0 for a new request.
        EXPECT_GE(progress, lastProgress) << out;
        lastProgress = progress;
    }
    EXPECT_GT(count, 0);
    // For 7 requests the last index is 6 when the last request's own line got through, or 7 when
    // the closing line, whose index is the number of requests, was printed.
    EXPECT_GE(lastIndex, requests - 1);
    EXPECT_LE(lastIndex, requests);
    EXPECT_EQ(lastProgress, 100);
}

} // namespace

// Requests 1 and 6 are good and the other five fail, each for its own reason. The responses must
// keep the order of the requests.
TEST(fftrim, EveryRequestIsAnsweredInOrderWithItsOwnError) {
    const EngineRun run = dmtest::runEngine(
        "{\"Action\": \"cut\", \"InputFile\": \"a.mov\"}, " + wavInfo() +
        ", {\"InputFile\": \"a.mov\", \"extra\": [1, 2]}, {\"Action\": \"info\", \"TimeMode\": \"frame\", "
        "\"StartMainStreamFrameIndex\": false}, {\"Action\": \"info\", \"TimeMode\": \"sample\", "
        "\"StartTime\": "
        "\"2.5\"}, {\"Action\": \"info\", \"TimeMode\": \"video\", \"StartMainStreamFrameIndex\": false}, " +
        wavInfo());
    // Failed requests leave the exit code at 0; a caller has to read the errors from the
    // responses.
    ASSERT_EQ(run.code, 0);
    ASSERT_NE(run.responses, nullptr);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(run.responses.get(), "TrimResponses")), 7);
    // Requests 3 and 4 name no input file either, yet report the wrongly typed member, so that
    // check comes first. Request 5 has the same bad frame index as request 3, but in its time mode
    // the index raises no error and the missing input file is reported.
    const Texts errors[] = {{"Unknown action: cut"},
                            {},
                            {"Unknown action: (null)"},
                            {"StartMainStreamFrameIndex/trim_in_v is not integer."},
                            {"StartTime/(null) is not double."},
                            {"Input file is not set."},
                            {}};
    for (int i = 0; i < 7; ++i) {
        // The whole list of errors is compared, so a second error in a response fails the test
        // too.
        EXPECT_EQ(dmtest::memberTexts(run.result(i), "Error"), errors[i]) << i;
    }
    EXPECT_EQ(dmtest::textOf(run.response(1), "FormatName"), "wav");
    EXPECT_EQ(dmtest::textOf(run.response(6), "FormatName"), "wav");
    // The request is answered as it was read, members the engine does not know included.
    const cJSON* request = cJSON_GetObjectItemCaseSensitive(run.response(2), "Request");
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(request, "extra")), 2);
    expectProgressLines(run.out, 7);
    // rfind with position 0 matches at the start alone: the version line must come before any
    // other message.
    EXPECT_EQ(run.err.rfind(kVersionLine, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Unknown action: cut\r\n"), std::string::npos);
}

TEST(fftrim, EmptyRequestListWritesAnEmptyResponseArray) {
    const dmtest::TempDir dir;
    const EngineRun run = dmtest::runEngineOnFile("{\"trims\": []}", dir.file("out.json"));
    EXPECT_EQ(run.code, 0);
    // The exact text, tabs and line breaks included, as cJSON prints a formatted document.
    EXPECT_EQ(dmtest::readFile(dir.file("out.json")), "{\n\t\"TrimResponses\":\t[]\n}");
    // With no request to report on, the closing line still comes, with the number of requests, 0,
    // as its index.
    EXPECT_EQ(run.out, "{{\"currentFileIndex\": 0, \"progress\": 100}}\n");
    EXPECT_EQ(run.err, kVersionLine + "Output JSON: " + dir.file("out.json") + "\r\n");
}

// The request file holds both array names and also its own response path, while another path is
// passed as an argument. TrimRequests wins over trims, and the path in the file wins over the
// argument.
TEST(fftrim, RequestArrayAndResponsePathFromTheRequestFile) {
    const dmtest::TempDir dir;
    const std::string named = dir.file("named.json");
    const EngineRun run =
        dmtest::runEngineOnFile("{\"trims\": [{\"Action\": \"x\"}], \"TrimRequests\": [" + wavInfo() +
                                    "], \"OutputJsonFile\": " + dmtest::jsonText(named) + "}",
                                dir.file("ignored.json"));
    EXPECT_EQ(run.code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ignored.json")));
    // The items read below are pointers into this parsed tree, so it has to outlive them.
    const dmtest::JsonDocument responses(cJSON_Parse(dmtest::readFile(named).c_str()));
    const cJSON* response =
        cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(responses.get(), "TrimResponses"), 0);
    EXPECT_EQ(dmtest::textOf(response, "FormatName"), "wav") << "TrimRequests is run, not trims";
    // A single response shows that the two arrays are not joined: the unknown action in trims
    // would have added a second one.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(responses.get(), "TrimResponses")), 1);
}

TEST(fftrim, WithoutACompleteResponseFileTheRunFails) {
    const dmtest::TempDir dir;
    const std::string response = dir.file("out.json");
    // This content would be lost if the engine emptied the response file before it had a complete
    // response to put there.
    dmtest::writeFile(response, "earlier");
    struct Case {
        std::string content;
        std::string message;
    };
    // The last three cases name a target of their own that cannot be used. The engine must then
    // fail and not fall back on the path given as an argument, even where the member is a number
    // and has no path to show.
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
        // The line break must follow the message directly, so nothing may stand after "Error: "
        // for the request text that breaks off.
        EXPECT_NE(run.err.find(c.message + "\r\n"), std::string::npos) << run.err;
        // No progress at all, so a reader of stdout does not take the failed run for one that
        // reached 100.
        EXPECT_EQ(run.out, "") << c.content;
        EXPECT_EQ(dmtest::readFile(response), "earlier") << "an earlier response file survives";
    }

    // A request file that does not exist cannot be given as content to runEngineOnFile, so fftrim
    // is called directly and its stderr captured here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(fftrim(dir.file("missing.json").c_str(), response.c_str()), kFFtrimResponseNotWritten);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to open " + dir.file("missing.json")),
              std::string::npos);

    // A null response path is acceptable as an argument, but then the request file has to name
    // one, and this one does not.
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
    // FFmpeg would take the "data:" at the start of this name for a protocol.
    std::filesystem::copy_file(dmtest::testMedia(dmtest::Media::Wav), dir.file("data:clip.wav"));
    const std::string previous = std::filesystem::current_path();
    // An absolute path would begin with a slash and hide the prefix, so the engine has to be given
    // the bare name from inside the folder.
    std::filesystem::current_path(dir.path());
    const EngineRun run = dmtest::runEngine(
        "{\"Action\": \"info\", \"InputFile\": \"data:clip.wav\"}, {\"Action\": \"info\", \"InputFile\": "
        "\"http://127.0.0.1:9/clip.wav\"}, {\"Action\": \"info\", \"InputFile\": "
        "\"data:audio/wav;base64,AAAA\"}");
    // The working directory belongs to the whole process. It is put back before the checks and
    // before the temporary folder is removed, so later tests do not start in a folder that is
    // gone.
    std::filesystem::current_path(previous);
    EXPECT_EQ(dmtest::textOf(run.response(0), "FormatName"), "wav") << "a name with a colon is a file name";
    // A missing file, not a refused connection, is the expected error: the URL was looked up as a
    // file name.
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
    // A group of -1 leaves the folder's group as it is.
    ASSERT_EQ(chown(box.c_str(), user, static_cast<gid_t>(-1)), 0);
    // Write and execute let the owner create and rename entries; without read, opening the folder
    // itself fails.
    std::filesystem::permissions(box,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    // The other user must be able to pass through the outer folder to reach the request file, the
    // input and the box.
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
    // Rights given up with setuid cannot be taken back, so a child gives them up and the parent
    // keeps its own for the checks and the cleanup.
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process may no longer change it.
        // Status 2 makes the check in the parent fail.
        if (root && (setgid(65534) != 0 || setuid(user) != 0))
            _exit(2);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        // _exit skips destructors and the rest of the test program. A normal return would have the
        // child delete the temporary folder while the parent still needs it.
        _exit(fftrim(dir.file("requests.json").c_str(), (box + "/responses.json").c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An ordinary owner needs the read right back to list the box and to remove it.
    std::filesystem::permissions(box, std::filesystem::perms::owner_all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Exactly these two names, so no temporary file was left behind either.
    EXPECT_EQ(dmtest::folderEntries(box), (Texts{"cut.wav", "responses.json"}));
    // The exit code says nothing about a failed trim, so the responses are searched for an error.
    EXPECT_EQ(dmtest::readFile(box + "/responses.json").find("\"Error\""), std::string::npos);
}

namespace {

const std::string kDtsNotRising =
    "Unsupported container format: DTS does not increase monotonously in stream 0";
const std::string kAudioPtsNotRising =
    "Unsupported container format: PTS does not increase monotonously in audio stream 0";

// Packets whose timestamps break their order at one packet, made by the ffmpeg tool. Matroska keeps a
// packet's PTS, which FFmpeg gives as its DTS too where there are no B-frames, and a stream with B-frames
// has no DTS for its first two packets; a transport stream keeps both, or neither once stripped.
struct DisorderedMedia {
    // Must stay the first member: members are initialised in the order of declaration, and the
    // initialisers below write their files into this folder.
    const dmtest::TempDir dir;
    // The DTS is set to the packet number so that it rises for the muxer, while packet 30 takes
    // the PTS of packet 29. Read back from Matroska, that PTS comes out as a repeated DTS.
    std::string videoRepeated = copy(dmtest::Media::Gop12Mov, "0:v",
                                     "setts=dts=N:pts=" + atThirty("PREV_OUTPTS"), "video-repeated.mkv");
    std::string videoFalling = copy(dmtest::Media::Gop12Mov, "0:v",
                                    "setts=dts=N:pts=" + atThirty("PREV_OUTPTS-1"), "video-falling.mkv");
    std::string videoMissing = copy(dmtest::Media::Mp4, "0:v", "null", "video-missing.mkv");
    std::string audioRepeated =
        copy(dmtest::Media::Wav, "0:a", "setts=dts=N:pts=" + atThirty("PREV_OUTPTS"), "audio-repeated.mkv");
    std::string audioFalling =
        copy(dmtest::Media::Wav, "0:a", "setts=dts=N:pts=" + atThirty("PREV_OUTPTS-1"), "audio-falling.mkv");
    // Rising DTS with each PTS ten packets later, but for packet 30's, which repeats the one before or falls
    // back.
    std::string audioPtsRepeated =
        mp2("setts=pts=PTS+10*DURATION-" + atThirty("DURATION", "0"), "pts-repeated.ts");
    // With D as the duration, packet 29 has a PTS of 39D and packet 30 would have 40D. Taking off
    // D gives the repeated 39D above, taking off 2D gives 38D here. The lead of ten packets keeps
    // both above packet 30's DTS of 30D.
    std::string audioPtsFalling =
        mp2("setts=pts=PTS+10*DURATION-" + atThirty("2*DURATION", "0"), "pts-falling.ts");
    std::string audioMissing = stripped(mp2("null", "plain.ts"), "audio-missing.ts");

    // An expression that is value at packet 30 and otherwise other.
    static std::string atThirty(const std::string& value, const std::string& other = "PTS") {
        // A bare comma would end the filter in FFmpeg's filter list, hence the backslashes.
        // atThirty("PREV_OUTPTS") gives if(eq(N\,30)\,PREV_OUTPTS\,PTS). N counts from 0.
        return "if(eq(N\\,30)\\," + value + "\\," + other + ")";
    }
    std::string copy(dmtest::Media media, const char* stream, const std::string& filter, const char* name) {
        dmtest::runFfmpeg(
            {"-i", dmtest::testMedia(media), "-map", stream, "-c", "copy", "-bsf", filter, dir.file(name)});
        return dir.file(name);
    }
    // MP2 audio in a transport stream, one frame to a PES packet.
    std::string mp2(const std::string& filter, const char* name) {
        // A transport stream stores timestamps per PES packet, so a frame sharing a packet would
        // lose the one the filter gave it. Three seconds make 125 frames of 1152 samples; packet
        // 30 lies well inside the ranges requested below.
        dmtest::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=3", "-c:a", "mp2", "-bsf:a",
                           filter, "-pes_payload_size", "0", dir.file(name)});
        return dir.file(name);
    }
    std::string stripped(const std::string& path, const char* name) {
        dmtest::writeFile(dir.file(name), dmtest::withoutTimestamps(dmtest::readFile(path)));
        return dir.file(name);
    }
};

// The table fills the fields by position, so a new field has to be added to its rows in the same
// place.
struct DisorderCase {
    const char* label;
    std::string input;
    const char* action;
    const char* timeMode;
    // Further request members as JSON text without braces, joined on behind MainStreamIndex.
    std::string members;
    // A trim's output.
    const char* extension;
    // The error, or "" when the request succeeds and check reads its response.
    std::string error;
    // Empty for the cases that expect an error; the loop then skips it.
    std::function<void(const cJSON* response)> check;
};

// Points into the response and is null when there is no such stream.
const cJSON* firstStream(const cJSON* response) {
    return cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(response, "Streams"), 0);
}

} // namespace

// Where the engine reads timestamps it meets a repeated, a falling and a missing DTS: the frame count by
// reading marks a repeated one (and missing ones) as duplicates; the GOP scan and the render fail on a DTS
// that does not rise but take a missing one, which the GOP scan makes up for in its DTS offset and the
// render in DTS of its own, in the output's time base; the sample framing fails on a missing one too but
// reads through PTS out of order; the audio render also fails on a PTS that does not rise.
TEST(fftrim, TimestampsOutOfOrderAreFoundWhereverTheyAreRead) {
    // Owns the folder that also takes the trims' outputs, which the checks probe after the run, so
    // it has to live to the end of the test.
    const DisorderedMedia media;
    // At 40 ms a frame these are frames 24 and 60, with packet 30 between them at 1200. The GOP
    // scan reports the same error for frame numbers, so a render case using them could not tell
    // which of the two found it.
    const std::string videoGops = "\"StartMainStreamGopMinPts\": 960, \"EndMainStreamGopMaxPts\": 2400";
    const std::string videoFrames = "\"trim_in_v\": 24, \"trim_out_v\": 60";
    // Starts at frame 0 because the packets without DTS are the first two.
    const std::string videoFromTheStart = "\"trim_in_v\": 0, \"trim_out_v\": 30";
    const std::string audioSamples = "\"trim_in_a\": 1000, \"trim_out_a\": 96000";
    const std::string audioTimes = "\"StartTime\": 0.1, \"EndTime\": 2.5";
    const std::string frameCount = "\"EnsureMainStreamFrameNumber\": 1";
    // The video of the trim's output: its packets, and whether each DTS is there and rises.
    const auto outputVideo = [](int packets, bool risingDts) {
        // Captured by copy, since the returned check runs long after the arguments are gone.
        return [=](const cJSON* response) {
            const cJSON* request = cJSON_GetObjectItemCaseSensitive(response, "Request");
            const dmtest::StreamProbe video =
                dmtest::probeMedia(dmtest::textOf(request, "OutputFile")).streams.at(0);
            EXPECT_EQ(video.packets, packets);
            EXPECT_EQ(video.risingDts, risingDts);
        };
    };
    const auto counted = [](double frames, bool duplicates) {
        return [=](const cJSON* response) {
            EXPECT_EQ(dmtest::numberOf(firstStream(response), "nb_frames"), frames);
            // The presence of the member is what counts here, not its value.
            EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(firstStream(response), "contains_dts_duplicate") !=
                          nullptr,
                      duplicates);
        };
    };
    const DisorderCase cases[] = {
        {"frame scan, repeated DTS", media.videoRepeated, "info", "", frameCount, "", "", counted(100, true)},
        {"frame scan, falling DTS", media.videoFalling, "info", "", frameCount, "", "", counted(100, false)},
        {"frame scan, missing DTS", media.videoMissing, "info", "", frameCount, "", "", counted(50, true)},
        {"GOP scan, repeated DTS", media.videoRepeated, "info", "frame", videoFrames, "", kDtsNotRising,
         nullptr},
        {"GOP scan, falling DTS", media.videoFalling, "info", "frame", videoFrames, "", kDtsNotRising,
         nullptr},
        {"GOP scan, missing DTS", media.videoMissing, "info", "frame", videoFromTheStart, "", "",
         [](const cJSON* response) {
             // Two packets of 40 ms without DTS, each counted one tick longer.
             EXPECT_EQ(dmtest::numberOf(cJSON_GetObjectItemCaseSensitive(response, "Result"), "dtsOffset"),
                       -82);
         }},
        {"video render, repeated DTS", media.videoRepeated, "trim", "frame", videoGops, "mkv", kDtsNotRising,
         nullptr},
        {"video render, falling DTS", media.videoFalling, "trim", "frame", videoGops, "mkv", kDtsNotRising,
         nullptr},
        {"video render, missing DTS", media.videoMissing, "trim", "frame", videoFromTheStart, "mkv", "",
         outputVideo(37, false)},
        {"video render, missing DTS, into MOV's time base", media.videoMissing, "trim", "frame",
         videoFromTheStart, "mov", "", outputVideo(37, true)},
        {"sample framing, repeated DTS", media.audioRepeated, "info", "sample", audioSamples, "",
         kDtsNotRising, nullptr},
        {"sample framing, falling DTS", media.audioFalling, "info", "sample", audioSamples, "", kDtsNotRising,
         nullptr},
        {"sample framing, missing DTS", media.audioMissing, "info", "sample", audioSamples, "", kDtsNotRising,
         nullptr},
        {"sample framing, repeated PTS with DTS rising", media.audioPtsRepeated, "info", "sample",
         audioSamples, "", "",
         [](const cJSON* response) {
             const cJSON* result = cJSON_GetObjectItemCaseSensitive(response, "Result");
             // Both end samples belong to the range: 96000 - 1000 + 1 = 95001 samples, about 1.979
             // s at 48000 Hz.
             EXPECT_NEAR(dmtest::numberOf(result, "EndTime") - dmtest::numberOf(result, "StartTime"),
                         95001.0 / 48000, 0.001);
         }},
        {"audio render, repeated DTS", media.audioRepeated, "trim", "sample", audioTimes, "wav",
         kDtsNotRising, nullptr},
        {"audio render, falling DTS", media.audioFalling, "trim", "sample", audioTimes, "wav", kDtsNotRising,
         nullptr},
        {"audio render, repeated PTS", media.audioPtsRepeated, "trim", "sample", audioTimes, "wav",
         kAudioPtsNotRising, nullptr},
        {"audio render, falling PTS", media.audioPtsFalling, "trim", "sample", audioTimes, "wav",
         kAudioPtsNotRising, nullptr},
    };
    std::vector<std::string> requests;
    for (const DisorderCase& c : cases) {
        // The number of requests so far is the index of this case, so no two outputs share a name:
        // the first trim, case 6, writes out6.mkv.
        const std::string output =
            media.dir.file("out" + std::to_string(requests.size()) + "." + c.extension);
        // The info cases have no extension and get no output file.
        const std::string outputMember =
            *c.extension != '\0' ? "\"OutputFile\": " + dmtest::jsonText(output) + ", " : "";
        requests.push_back(dmtest::requestJson(c.action, c.timeMode, c.input,
                                               outputMember + "\"MainStreamIndex\": 0, " + c.members));
    }
    // All cases share one run, so a case that fails must not keep the later ones from being
    // answered.
    const EngineRun run = dmtest::runEngine(requests);
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const DisorderCase& c = cases[i];
        const cJSON* response = run.response(static_cast<int>(i));
        EXPECT_EQ(dmtest::memberTexts(run.result(static_cast<int>(i)), "Error"),
                  c.error.empty() ? Texts{} : Texts{c.error})
            << c.label;
        if (c.check) {
            // A failure inside a check names a line of the shared lambda; the trace adds the case
            // it belongs to.
            SCOPED_TRACE(c.label);
            c.check(response);
        }
    }
}
