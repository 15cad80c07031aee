#include "Command/command_getInfos.h"

#include "support/FileContent.h"
#include "support/ProcessOutputCheck.h"
#include "support/ProcessRunner.h"
#include "support/ProgressLines.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/BrawStandinInstall.h"
#include "support/r3d/R3DClipFile.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using dmtest::expectOutput;
using dmtest::fileProgressLine;
using Library = dmtest::BrawStandinInstall::Library;

// The document as the command writes it: four-space indentation, no final line end.
std::string pretty(const std::string& compact) {
    // Going through a rapidjson Document keeps the members in the order given and keeps duplicate
    // keys, which the test that lists one clip twice depends on. Numbers are parsed and written
    // again, so a rate must be spelled "25.0" to stay a double; "25" would come out as an integer.
    // Malformed input leaves the document null, and the comparison then fails.
    rapidjson::Document document;
    document.Parse(compact.c_str());
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    document.Accept(writer);
    return buffer.GetString();
}

// Nothing is escaped here: key must already be valid inside a JSON string, and value must be
// complete JSON. Callers double backslashes and spell control characters themselves.
std::string member(const std::string& key, const std::string& value) {
    return "\"" + key + "\":" + value;
}

// The error text goes in raw as well, so it must not hold quotes or backslashes.
std::string failed(const std::string& path, const std::string& error) {
    return member(path, R"({"Result":{"Error":")" + error + "\"}}");
}

// The stream keys every stream starts with.
std::string stream(const char* type, int index, const char* codec, int id, const char* tag) {
    // The text ends with a comma and an open brace on purpose. The caller appends the keys that
    // differ between video and audio and closes the object.
    return std::string(R"({"Type":")") + type + R"(","Index":)" + std::to_string(index) + R"(,"Codec":")" +
           codec + R"(","codec_id":)" + std::to_string(id) + R"(,"codec_tag":")" + tag +
           R"(","Supported":1,)";
}

// The camera values of the good clip's metadata, from "gamut" on.
const std::string kGoodClipCameraValues =
    R"("gamut":"Blackmagic Design","gamma":"Blackmagic Design Film","iso":"800","exposure":"0.500000",)"
    R"("highlightRecovery":"1","lut":"Disabled","colorTemp":"5600","tint":"-12","saturation":"1.000000",)"
    R"("contrast":"0.500000","midpoint":"0.410000","highlight":"1.000000","shadow":"1.000000",)"
    R"("whiteLvl":"1.000000","blackLvl":"0.000000","useVideoBlackLvl":"0")";

// Those of BrawClipFile::withDistinctCameraValues.
const std::string kDistinctCameraValues =
    R"("gamut":"Rec.2020","gamma":"Blackmagic Design Custom","iso":"1600","exposure":"-1.250000",)"
    R"("highlightRecovery":"1","lut":"Embedded","colorTemp":"4300","tint":"37","saturation":"1.350000",)"
    R"("contrast":"0.700000","midpoint":"0.450000","highlight":"0.850000","shadow":"1.150000",)"
    R"("whiteLvl":"1.600000","blackLvl":"-0.250000","useVideoBlackLvl":"1")";

// rate is number text and exactRate a whole JSON object, both pasted in unquoted. The rate is a
// single-precision value widened to double, so 23.976 must be given as 23.97599983215332. The
// audio duration is in samples: 100 frames at 25 per second last 4 s, and 4 * 48000 = 192000. It
// stays fixed when another rate is passed.
std::string brawClip(const std::string& timecode, const std::string& rate, const std::string& exactRate,
                     const std::string& cameraValues = kGoodClipCameraValues) {
    return R"({"Result":{"MainStreamIndex":0},"metadata":{"timecode":")" + timecode +
           R"(","embeddedLutAvailable":"1","sidecarLutAvailable":"0","timecodeIsDropFrame":"0",)" +
           cameraValues + R"(},"Streams":[)" + stream("Video", 0, "BRAW", -1, "braw") +
           R"("nb_frames":100,"frameRateFloat":)" + rate + R"(,"width":1920,"height":1080,"r_frame_rate":)" +
           exactRate + "}," + stream("Audio", 1, "BRAW", -1, "braw") +
           R"("channels":2,"duration":192000,"sample_rate":48000,"bits_per_coded_sample":24}]})";
}

std::string r3dClip() {
    // The figures belong together: 48 frames at 24000/1001 per second last 2.002 s, which at 48000
    // samples per second gives the duration 96096. frameRateFloat is the single-precision
    // neighbour of 24000/1001 written as a double, hence its digits differ from the exact quotient
    // after the sixth decimal.
    return R"({"Result":{"MainStreamIndex":0},"metadata":{"timecode":"01:00:00:00",)"
           R"("camera_model":"Stand-in RED Camera","framerate_numerator":"24000","framerate_denominator":"1001",)"
           R"("samplerate":"48000","sample_size":"24","reel_id":"A001","videoTrackCount":"1",)"
           R"("timecodeFrameRate":"23.976000","audioBlocksMaxSize":"16384"},"Streams":[)" +
           stream("Video", 0, "R3D", -2, "r3d") +
           R"("nb_frames":48,"frameRateFloat":23.976024627685548,"width":4096,"height":2160,)"
           R"("r_frame_rate":{"num":24000,"den":1001}},)" +
           stream("Audio", 1, "R3D", -2, "r3d") +
           R"("channels":2,"duration":96096,"sample_rate":48000,"bits_per_coded_sample":24}]})";
}

// Expected whenever the whole list has been worked through, even if writing the document fails
// afterwards. Runs refused earlier print no progress at all.
const std::string kLastLine = "<<{\"progress\": 1.0}>>\n";

class GetInfosCommand : public testing::Test {
protected:
    dmtest::TempDir home;
    dmtest::TempDir dir;
    dmtest::BrawStandinInstall panel;

    GetInfosCommand() { dmtest::installR3DStandin(panel.processUtils()); }

    std::string path(const std::string& name) const { return dir.file(name); }

    dmtest::ProcessOutput run(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"-show_metadata"};
        all.insert(all.end(), args.begin(), args.end());
        return dmtest::runProcess(DM_DESKTOP_EXE, all, home.path());
    }

    // The text is written as given, so the caller supplies the line ends and can pass blank lines
    // or a stray carriage return.
    dmtest::ProcessOutput runList(const std::string& list) const {
        dmtest::writeFile(path("list.txt"), list);
        return run({path("list.txt"), path("infos.json")});
    }
};

} // namespace

TEST_F(GetInfosCommand, DescribesEveryClipOfTheList) {
    const std::string braw = dmtest::BrawClipFile().write(path("clip.braw"));
    // The upper-case extension must be recognised like the lower-case one, and the decimal rate
    // 23.976 must come back as the exact fraction 24000/1001.
    const std::string ntsc = dmtest::BrawClipFile().set("/frameRate", "23.976").write(path("ntsc.BRAW"));
    const std::string r3d = dmtest::R3DClipFile().write(path("A001_C001_0101XY_001.R3D"));
    const std::string missing = path("missing.braw");
    const std::string mov = path("clip.mov");
    // Listed with backslashes: the clip is read through its '/' copy, the document keeps the text.
    std::string distinct = dmtest::BrawClipFile::withDistinctCameraValues().write(path("distinct.braw"));
    std::replace(distinct.begin(), distinct.end(), '/', '\\');
    // Seven paths and one blank line. The blank line is neither counted nor reported, so the
    // progress steps are sevenths: entry 1 prints 1/7 = 0.142857 and entry 6 prints 0.857143. The
    // repeated clip counts twice and gets two members with the same key. The missing clip and the
    // .mov do not stop the entries after them.
    const dmtest::ProcessOutput output = runList(braw + "\n" + r3d + "\n\n" + missing + "\n" + braw + "\n" +
                                                 ntsc + "\n" + mov + "\n" + distinct + "\n");
    expectOutput(output, 0,
                 fileProgressLine(0, "0") + fileProgressLine(1, "0.142857") +
                     fileProgressLine(2, "0.285714") + fileProgressLine(3, "0.428571") +
                     fileProgressLine(4, "0.571429") + fileProgressLine(5, "0.714286") +
                     fileProgressLine(6, "0.857143") + kLastLine,
                 "", "list");
    const std::string twentyFive = brawClip("01:00:00:00", "25.0", R"({"num":25,"den":1})");
    // member() does not escape, so each backslash of the listed path is doubled here to form a
    // valid JSON key.
    std::string distinctKey;
    for (const char c : distinct)
        distinctKey += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(
        dmtest::readFile(path("infos.json")),
        pretty("{" + member(braw, twentyFive) + "," + member(r3d, r3dClip()) + "," +
               failed(missing, "Adding Clip failed") + "," + member(braw, twentyFive) + "," +
               member(ntsc, brawClip("01:00:00:00", "23.97599983215332", R"({"num":24000,"den":1001})")) +
               "," + failed(mov, "Unknown format") + "," +
               member(distinctKey,
                      brawClip("01:00:00:00", "25.0", R"({"num":25,"den":1})", kDistinctCameraValues)) +
               "}"));
}

TEST_F(GetInfosCommand, ListsThatCannotBeUsed) {
    const std::string list = path("list.txt");
    const std::string infos = path("infos.json");
    std::string tooMany;
    // These files never exist on disk. The list is refused for its length before any clip is
    // looked at, which the empty progress text confirms.
    for (int i = 0; i < 10002; ++i)
        tooMany += path(std::to_string(i) + ".braw\n");
    struct Case {
        std::vector<std::string> args;
        std::string content;
        int code;
        std::string err;
    };
    // The count includes -show_metadata but not the executable. The first case passes 1 parameter
    // where 3 are needed. -logLevel and its value raise the minimum to 5, and the second case
    // passes 4.
    const Case cases[] = {
        {{}, "", 2, "Impossible to call command_getInfos with less than 3 parameters"},
        {{"-logLevel", "2", list},
         "",
         2,
         "Impossible to call command_getInfos with less than 5 parameters  when logLevel inside"},
        {{path("missing.txt"), infos}, "", 255, "Impossible to open Txt Input"},
        {{list, infos}, tooMany, 255, "Too much filepaths in Txt Input"},
    };
    for (const Case& c : cases) {
        dmtest::writeFile(list, c.content);
        // A document left by an earlier case would make the existence check below fail for the
        // wrong reason. Removing a file that is not there is no error.
        fs::remove(infos);
        expectOutput(run(c.args), c.code, "", c.err, c.err);
        EXPECT_FALSE(fs::exists(infos)) << c.err;
    }
}

TEST_F(GetInfosCommand, EmptyListsStartNoSdk) {
    // With the BRAW library missing, a run that tried to start that SDK could not be expected to
    // end with code 0.
    dmtest::BrawStandinInstall noSdk(Library::Missing);
    dmtest::writeFile(path("list.txt"), "\n\n");
    // A list of blank lines is a success: no per-file progress, just the closing line, and an
    // empty object as the document.
    expectOutput(run({"-logLevel", "3", path("list.txt"), path("infos.json")}), 0, kLastLine, "", "empty");
    EXPECT_EQ(dmtest::readFile(path("infos.json")), "{}");
    // Only the line feed ends a line, so the carriage return stays part of the second path. Its
    // extension is then no longer .braw and the entry is reported as an unknown format. In the
    // expected key it appears as the JSON escape \r.
    expectOutput(runList("/a/clip.mov\n/a/clip.braw\r\n"), 0,
                 fileProgressLine(0, "0") + fileProgressLine(1, "0.5") + kLastLine, "", "mov");
    EXPECT_EQ(dmtest::readFile(path("infos.json")),
              pretty("{" + failed("/a/clip.mov", "Unknown format") + "," +
                     failed("/a/clip.braw\\r", "Unknown format") + "}"));
}

TEST_F(GetInfosCommand, AnR3DStartFailureReleasesBoth) {
    // The fixture's constructor put this library there, so it can only be removed once the test
    // body runs.
    fs::remove(panel.processUtils() + "REDR3D.dylib");
    // Neither clip exists, which does not matter: the run ends before the first progress line,
    // even though the BRAW entry comes first in the list.
    expectOutput(runList(path("clip.braw") + "\n" + path("clip.r3d") + "\n"), 254, "",
                 "Impossible to init R3D ! Code Err : 1", "R3D");
    EXPECT_FALSE(fs::exists(path("infos.json")));
}

// A FIFO or a device in the document's place stays as it is.
TEST_F(GetInfosCommand, ADocumentThatCannotBeWrittenIsAFailure) {
    dmtest::writeFile(path("list.txt"), "/a/clip.mov\n");
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, path("fifo.json")));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, path("device.json")));
    // Taken after the list and the special files are made, so it is the state that each failed
    // write must leave behind. It also shows that the absent parent folder "missing" is not
    // created and that no partial file remains.
    const auto before = dmtest::folderTree(dir.path());
    for (const std::string& document : {path("missing/infos.json"), path("fifo.json"), path("device.json")}) {
        const dmtest::ProcessOutput output = run({path("list.txt"), document});
        // The clip is still processed to the end and the closing progress line printed; the error
        // comes only when the document is written.
        expectOutput(output, 253, fileProgressLine(0, "0") + kLastLine, "ERROR While Writing JSON : 4",
                     document);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << document;
    }
}

// The sidecar or RMD that the SDK reads beside a clip is an input too.
TEST_F(GetInfosCommand, ADocumentThatNamesTheListOrAClipIsRefused) {
    const std::string list = path("list.txt");
    const std::string clip = dmtest::BrawClipFile().write(path("clip.braw"));
    const std::string red = dmtest::R3DClipFile().write(path("A001_C001_0101XY_001.R3D"));
    dmtest::writeFile(path("clip.sidecar"), "TC 01:00:00:00\n");
    dmtest::writeFile(path("A001_C001_0101XY.RMD"), "<rmd/>");
    // The message quotes the document as it was typed and the clip as it was listed, so
    // "./clip.braw" must be matched to the clip by the file it names and not by its text. The side
    // files are found from the clip names: clip.braw leads to clip.sidecar, while
    // A001_C001_0101XY_001.R3D drops its last part and leads to A001_C001_0101XY.RMD.
    const struct {
        std::string document;
        std::string err;
    } cases[] = {
        {list, "Output DOCUMENT \"" + list + "\" names input LIST \"" + list + "\""},
        {path("./clip.braw"),
         "Output DOCUMENT \"" + path("./clip.braw") + "\" names input clip \"" + clip + "\""},
        {path("clip.sidecar"), "Output DOCUMENT \"" + path("clip.sidecar") +
                                   "\" names input sidecar of clip \"" + path("clip.sidecar") + "\""},
        {path("A001_C001_0101XY.RMD"), "Output DOCUMENT \"" + path("A001_C001_0101XY.RMD") +
                                           "\" names input sidecar of clip \"" +
                                           path("A001_C001_0101XY.RMD") + "\""},
    };
    // Both clips have to be listed, since a side file counts as an input only through its clip.
    // The snapshot follows this write so that the list's own content is covered too.
    dmtest::writeFile(list, clip + "\n" + red + "\n");
    const auto before = dmtest::folderTree(dir.path());
    for (const auto& c : cases) {
        // No progress is expected: the refusal comes before the first clip is described, and the
        // inputs stay untouched.
        expectOutput(run({list, c.document}), 251, "", c.err, c.err);
        EXPECT_EQ(dmtest::folderTree(dir.path()), before) << c.err;
    }
}

TEST_F(GetInfosCommand, AFifoGivenAsTheListIsRefused) {
    dmtest::WatchedFifo fifo(path("list.fifo"));
    const dmtest::ProcessOutput output = run({fifo.path(), path("infos.json")});

    // Checked before the output, so that a blocked open is reported as such and not just as a
    // wrong exit code or message.
    EXPECT_FALSE(fifo.released()) << "the command blocked on the FIFO";
    expectOutput(output, 255, "", "Impossible to open Txt Input", "FIFO");
    EXPECT_FALSE(fs::exists(path("infos.json")));
}

TEST_F(GetInfosCommand, ClipsThatAreNoRegularFileAreRefusedAtOnce) {
    // The clips get a folder of their own because the list and the document, written beside it,
    // change with every case and would disturb the snapshots.
    fs::create_directories(path("clips"));
    // Both formats report the failure per clip with their own wording, and the run still ends with
    // code 0.
    const struct {
        std::string clip;
        const char* kind;
        std::string error;
    } cases[] = {
        {path("clips/clip.braw"), "FIFO", "Adding Clip failed"},
        {path("clips/" + std::string("A001_C001_0101XY_001.R3D")), "FIFO",
         "Error while loading Clip. Status : 2"},
        {path("clips/folder.braw"), "folder", "Adding Clip failed"},
        {path("clips/null.R3D"), "link to /dev/null", "Error while loading Clip. Status : 2"},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.kind) + " " + c.clip;
        // Filled only for the FIFO cases; for a folder or a link it stays empty, which the check
        // on released() allows for.
        std::optional<dmtest::WatchedFifo> fifo;
        if (std::string(c.kind) == "FIFO")
            fifo.emplace(c.clip, std::chrono::seconds(5));
        else if (std::string(c.kind) == "folder")
            fs::create_directory(c.clip);
        else
            fs::create_symlink("/dev/null", c.clip);
        const std::map<std::string, std::string> before = dmtest::folderTree(path("clips"));
        expectOutput(runList(c.clip + "\n"), 0, fileProgressLine(0, "0") + kLastLine, "", label);
        EXPECT_EQ(dmtest::readFile(path("infos.json")), pretty("{" + failed(c.clip, c.error) + "}")) << label;
        EXPECT_TRUE(!fifo || !fifo->released()) << label << ": the command blocked on the FIFO";
        EXPECT_EQ(dmtest::folderTree(path("clips")), before) << label;
        // The watcher lets go of the FIFO before its path is removed. For the link, remove() takes
        // away the link itself and leaves /dev/null alone.
        fifo.reset();
        fs::remove(c.clip);
    }
}

TEST_F(GetInfosCommand, ClipsWhosePathIsNotUtf8AreDescribedLikeAnyOther) {
    // "café" in Latin-1: a path is bytes, not always UTF-8; the document shows such a byte as U+FFFD.
    const std::string folder = path("caf\xE9");
    // Used only for the keys expected in the document. The clips are written and listed under the
    // original bytes, so a full description proves that the replacement character did not find its
    // way into the path used for reading.
    const std::string shown = path("caf\xEF\xBF\xBD");
    fs::create_directories(folder);
    const std::string braw = dmtest::BrawClipFile().write(folder + "/clip.braw");
    const std::string r3d = dmtest::R3DClipFile().write(folder + "/A001_C001_0101XY_001.R3D");
    // Covers just the clips' folder, as the list and the document lie outside it. Reading the
    // clips must add or change nothing there.
    const std::map<std::string, std::string> before = dmtest::folderTree(folder);
    expectOutput(runList(braw + "\n" + r3d + "\n"), 0,
                 fileProgressLine(0, "0") + fileProgressLine(1, "0.5") + kLastLine, "", "not UTF-8");
    EXPECT_EQ(dmtest::readFile(path("infos.json")),
              pretty("{" +
                     member(shown + "/clip.braw", brawClip("01:00:00:00", "25.0", R"({"num":25,"den":1})")) +
                     "," + member(shown + "/A001_C001_0101XY_001.R3D", r3dClip()) + "}"));
    EXPECT_EQ(dmtest::folderTree(folder), before);
}
