/*
 * Checks command_comparePng by what it leaves behind: the returned value, the text on both output
 * streams and the JSON result file. The fixture owns a temporary folder with fixed input and
 * output paths; a test writes the pairs there, calls the command in-process through run or runOn,
 * and parses the result with readOutput. The PNGs are tiny and differ by one chosen byte, so the
 * expected details text can be worked out by hand. Further tests cover outputs that must be
 * refused, FIFOs that must not block the command, and the log lines.
 */
#include "command_comparePng.h"

#include "Source/_qvDunmarrow_Desktop/PngTestImages.h"
#include "Utils/qvLogging.h"
#include "support/FileContent.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dmtest::readFile;

struct Outcome {
    int result = 0;
    std::string out;
    std::string err;
};

class CommandComparePngTest : public ::testing::Test {
protected:
    // Both captures end before the return, so a failing EXPECT in the caller prints normally.
    // GoogleTest allows one capture per stream at a time, so run must not be called while a test
    // holds its own.
    Outcome run(const std::vector<qvUtf8String>& args) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Outcome outcome;
        outcome.result = command_comparePng(args);
        outcome.out = testing::internal::GetCapturedStdout();
        outcome.err = testing::internal::GetCapturedStderr();
        return outcome;
    }

    Outcome runOn(const std::string& inputText) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command opens it. Opening also truncates, so text from an earlier
        // call is gone.
        std::ofstream(m_input) << inputText;
        return run({"-snapshotsComparison", m_input, m_output});
    }

    rapidjson::Document readOutput() {
        rapidjson::Document doc;
        // Parse copies the strings into the document, so the result stays valid after the
        // temporary text from readFile is destroyed.
        doc.Parse(readFile(m_output).c_str());
        return doc;
    }

    // Saves a 3 x 2 picture, 18 RGB bytes, with byte 4 (green of the second pixel) shifted by
    // changedDelta. With 0 the pictures are identical; with 6 the comparison reports 1/18 at index
    // 4.
    std::string image(const std::string& name, int changedDelta) {
        wxImage picture = dmtest::makeTestImage(3, 2);
        picture.GetData()[4] = static_cast<unsigned char>(picture.GetData()[4] + changedDelta);
        const std::string path = m_dir.file(name);
        EXPECT_TRUE(dmtest::savePng(picture, path));
        return path;
    }

    // Must stay declared before the two paths, because members are initialised in declaration
    // order and both call m_dir.file.
    dmtest::TempDir m_dir;
    std::string m_input = m_dir.file("pairs.json");
    std::string m_output = m_dir.file("result.json");
};

// The command name counts as a parameter: two strings are passed here, one short of the three
// required.
TEST_F(CommandComparePngTest, TooFewArgumentsGiveTwoAndNoOutput) {
    const Outcome outcome = run({"-snapshotsComparison", m_input});
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.err, "Impossible to call command_comparePng with less than 3 parameters");
    EXPECT_FALSE(std::filesystem::exists(m_output));
}

// Mixes valid pairs with wrongly typed values to show that a bad entry still yields a result entry
// instead of ending the run, and that the return value stays 0.
TEST_F(CommandComparePngTest, PairsKeepTheirGroupsAndOrder) {
    const std::string reference = image("ref.png", 0);
    const std::string same = image("same.png", 0);
    const std::string far = image("far.png", 6);
    const std::string missing = m_dir.file("missing.png");
    // seqA holds an equal pair, with a tick count too large for 32 bits, and a differing pair with
    // negative ticks. seqB holds a number where a path belongs and a bare 5 where a pair belongs.
    // The last two members are not arrays at all.
    const std::string input = R"({"seqA": [)"
                              R"({"snapshot1_filepath": ")" +
                              reference + R"(", "snapshot2_filepath": ")" + same +
                              R"(", "snapshotTimeTicks": 254016000000123},)"
                              R"({"snapshot1_filepath": ")" +
                              reference + R"(", "snapshot2_filepath": ")" + far +
                              R"(", "snapshotTimeTicks": -5}],)"
                              R"("seqB": [{"snapshot1_filepath": ")" +
                              missing +
                              R"(", "snapshot2_filepath": 7}, 5],)"
                              R"("weird": {"a": 1}, "num": 3})";

    const Outcome outcome = runOn(input);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");

    const rapidjson::Document doc = readOutput();
    ASSERT_TRUE(doc.IsObject());
    struct Expected {
        std::string path1;
        std::string path2;
        uint64_t ticks;
        bool same;
        std::string details;
    };
    // Values of the wrong type fall back to defaults: ticks of -5 become 0, the path 7 becomes an
    // empty string, and the entry 5 becomes a pair with two empty paths. Members that are not
    // arrays keep their place, but with an empty name and an empty array.
    const std::vector<std::pair<std::string, std::vector<Expected>>> expected = {
        {"seqA",
         {{reference, same, 254016000000123ULL, true, ""},
          {reference, far, 0, false, "Pixels are different : 1/18 pixels with max diff : 6 at index 4"}}},
        {"seqB",
         {{missing, "", 0, false, "Impossible to load img1 at " + missing},
          {"", "", 0, false, "Impossible to load img1 at "}}},
        {"", {}},
        {"", {}},
    };
    ASSERT_EQ(doc.MemberCount(), expected.size());
    size_t groupIndex = 0;
    // Walks the members by position, since two of them share the empty name and a lookup by key
    // could not tell them apart.
    for (const auto& member : doc.GetObject()) {
        const auto& [key, pairs] = expected[groupIndex++];
        EXPECT_EQ(member.name.GetString(), key);
        ASSERT_TRUE(member.value.IsArray());
        ASSERT_EQ(member.value.Size(), pairs.size()) << key;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const rapidjson::Value& pair = member.value[static_cast<rapidjson::SizeType>(i)];
            // Collects the names in document order, so the check also fails when fields are
            // reordered, not just when one is missing.
            std::vector<std::string> names;
            for (const auto& field : pair.GetObject()) {
                names.push_back(field.name.GetString());
            }
            EXPECT_EQ(names, (std::vector<std::string>{"snapshot1_filepath", "snapshot2_filepath",
                                                       "snapshotTimeTicks", "snapshotTheSame", "details"}));
            EXPECT_EQ(pair["snapshot1_filepath"].GetString(), pairs[i].path1);
            EXPECT_EQ(pair["snapshot2_filepath"].GetString(), pairs[i].path2);
            EXPECT_EQ(pair["snapshotTimeTicks"].GetUint64(), pairs[i].ticks);
            EXPECT_EQ(pair["snapshotTheSame"].GetBool(), pairs[i].same);
            EXPECT_EQ(pair["details"].GetString(), pairs[i].details);
        }
    }
}

// Text that does not parse, a top-level array and a top-level string are treated like an absent
// input file: the return value is 0 and the result is an empty object.
TEST_F(CommandComparePngTest, InputWithoutMembersGivesAnEmptyObject) {
    for (const std::string input : {"not json", "[1, 2]", "\"text\""}) {
        const Outcome outcome = runOn(input);
        EXPECT_EQ(outcome.result, 0) << input;
        EXPECT_EQ(readFile(m_output), "{}") << input;
    }
    const Outcome unreadable = run({"-snapshotsComparison", m_dir.file("absent.json"), m_output});
    EXPECT_EQ(unreadable.result, 0);
    EXPECT_EQ(readFile(m_output), "{}");
}

// A FIFO or a device in the output's place stays as it is.
TEST_F(CommandComparePngTest, UnwritableOutputIsReported) {
    std::ofstream(m_input) << "{}";
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Fifo, m_dir.file("fifo.json")));
    ASSERT_TRUE(dmtest::makeSpecialFile(dmtest::SpecialFile::Device, m_dir.file("device.json")));
    // Taken after the input and both special files exist, so that a later difference can only come
    // from the command, such as a folder created for the missing path.
    const auto before = dmtest::folderTree(m_dir.path());
    for (const std::string& output :
         {m_dir.file("no/such/folder/result.json"), m_dir.file("fifo.json"), m_dir.file("device.json")}) {
        const Outcome outcome = run({"-snapshotsComparison", m_input, output});
        EXPECT_EQ(outcome.result, kComparePngWriteError) << output;
        EXPECT_NE(outcome.err.find(output), std::string::npos) << outcome.err;
        EXPECT_EQ(dmtest::folderTree(m_dir.path()), before) << output;
    }
}

// Writing the result over the input or a snapshot would destroy it, so the command has to refuse
// beforehand and leave all three files byte for byte as they were.
TEST_F(CommandComparePngTest, AnOutputThatNamesTheInputOrASnapshotIsRefused) {
    const std::string first = image("a.png", 0);
    const std::string second = image("b.png", 0);
    // A second name for the same file: comparing path strings would miss it, so the refusal has to
    // recognise the file itself. The message still names the snapshot by the path given in the
    // pairs.
    std::filesystem::create_hard_link(second, m_dir.file("hard.png"));
    const std::string pairs = "{\"seq\": [{\"snapshot1_filepath\": \"" + first +
                              "\", \"snapshot2_filepath\": \"" + second + "\"}]}";
    // One copy serves for both snapshots, as they are saved from identical pixels.
    const std::string picture = readFile(first);
    const auto named = [](const char* role, const std::string& file) {
        return std::string(role) + " \"" + file + "\"";
    };
    const struct {
        std::string output;
        std::string err;
    } cases[] = {
        {m_input, named("OUTPUT", m_input) + " names input " + named("INPUT", m_input)},
        {first, named("OUTPUT", first) + " names input " + named("snapshot1_filepath", first)},
        {m_dir.file("hard.png"),
         named("OUTPUT", m_dir.file("hard.png")) + " names input " + named("snapshot2_filepath", second)},
    };
    for (const auto& c : cases) {
        std::ofstream(m_input) << pairs;
        const Outcome outcome = run({"-snapshotsComparison", m_input, c.output});
        EXPECT_EQ(outcome.result, -5) << c.err;
        EXPECT_EQ(outcome.out, "") << c.err;
        // With the prefix, the first case reads: Output OUTPUT "<path>" names input INPUT
        // "<path>", where both paths are that of pairs.json.
        EXPECT_EQ(outcome.err, "Output " + c.err);
        EXPECT_EQ(readFile(m_input), pairs) << c.err;
        EXPECT_EQ(readFile(first), picture) << c.err;
        EXPECT_EQ(readFile(second), picture) << c.err;
    }
}

// A FIFO would block the read forever: as an input it is an unreadable file, as a snapshot one that
// does not load.
TEST_F(CommandComparePngTest, AFifoGivenAsTheInputOrASnapshotIsRefused) {
    const std::string png = image("a.png", 0);
    const std::string fifoPath = m_dir.file("fifo");
    const auto pairOf = [](const std::string& path1, const std::string& path2) {
        return "{\"seq\": [{\"snapshot1_filepath\": \"" + path1 + "\", \"snapshot2_filepath\": \"" + path2 +
               "\"}]}";
    };
    const struct {
        const char* name;
        bool inputIsFifo;
        std::string pairs;
        std::string details;
    } cases[] = {
        {"input", true, "", ""},
        {"first snapshot", false, pairOf(fifoPath, png), "Impossible to load img1 at " + fifoPath},
        {"second snapshot", false, pairOf(png, fifoPath), "Impossible to load img2 at " + fifoPath},
    };
    for (const auto& c : cases) {
        // Made anew in each round, before the command runs; released() tells afterwards whether
        // the command had hung on the FIFO.
        dmtest::WatchedFifo fifo(fifoPath);
        std::ofstream(m_input) << c.pairs;
        const Outcome outcome = run({"-snapshotsComparison", c.inputIsFifo ? fifoPath : m_input, m_output});

        EXPECT_FALSE(fifo.released()) << c.name << ": the command blocked on the FIFO";
        EXPECT_EQ(outcome.result, 0) << c.name;
        if (c.inputIsFifo) {
            EXPECT_EQ(readFile(m_output), "{}");
        } else {
            const rapidjson::Document output = readOutput();
            EXPECT_FALSE(output["seq"][0]["snapshotTheSame"].GetBool()) << c.name;
            EXPECT_EQ(output["seq"][0]["details"].GetString(), c.details);
        }
        // Frees the path for the next round, which uses the same name.
        std::filesystem::remove(fifoPath);
    }
}

TEST_F(CommandComparePngTest, LogLinesNameTheHandler) {
    dmtest::ScopedHome home;
    // Ends any file logging left on by earlier code in this process, so the lines below go to the
    // log activated next.
    g_logger.desactivateFileLogging();
    g_logger.activateFileLogging(QV_LOG_INFO, "Dunmarrow_snapshotsComparison.log",
                                 QV_APP_ENUM(QV_APP_DESKTOP), "2.3.3", nullptr, true);
    runOn(R"({"seq": [{"snapshot1_filepath": "a.png", "snapshot2_filepath": "b.png"}]})");
    const std::string log = readFile(g_logger.getLogFilePath().Str());
    g_logger.desactivateFileLogging();

    for (const std::string message :
         {"Found sequence in Json with key seq", "Sequence Array Index 0",
          "Comparing Images : a.png and b.png",
          "Result Comparison : is the same : 0 : Impossible to load img1 at a.png"}) {
        // The source name in a log line is cut to 15 characters, which turns command_comparePng
        // into command_compare; the function name after it is kept whole.
        EXPECT_NE(log.find("|command_compare| command_comparePng|" + message + "\n"), std::string::npos)
            << message;
    }
}

} // namespace
