/*
 * Checks how a JSON trim command file becomes a list of actions, and how an action that cannot be
 * trimmed is reported in the result JSON. The reading tests write a file into a temporary folder,
 * parse it and compare the actions, the formats needed and the exact error text. The reporting
 * tests skip the file: they build one action by hand, pass it to the trim call and compare the
 * whole JSON string. No real clip is needed, since these actions end in an error.
 */
#include "Trim/trimUtils.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TrimCommandFile : public testing::Test {
protected:
    dmtest::TempDir dir;
    TrimActionList actions = std::make_shared<std::vector<std::shared_ptr<TrimAction>>>();
    std::vector<KX_MEDIA_FORMAT> formats;

    // Neither actions nor formats is emptied here, so a test that reads several files and looks at
    // the lists has to clear them itself between reads.
    QvResult read(const std::string& content) {
        dmtest::writeFile(dir.file("actions.json"), content);
        return readJSONTrimCommand(dir.file("actions.json"), actions, formats);
    }
};

// The frame values go into the text unquoted, so a caller can pass "-1", "2.5" or a quoted
// "\"10\"" to get a wrong number or a wrong type. The extra key "other" shows that unknown keys
// are accepted.
std::string action(const std::string& input, const std::string& start = "0", const std::string& end = "10") {
    return "{\"input_file\": \"" + input + "\", \"output_file\": \"/out/" + input +
           "\", \"start_time_frame\": " + start + ", \"end_time_frame\": " + end + ", \"other\": 1}";
}

} // namespace

TEST_F(TrimCommandFile, ReadsActionsInOrderWithTheFormatsTheyNeed) {
    // The first end frame is 2^64 - 1, the largest uint64_t, which a reader going through double
    // could not hold exactly. The mixed case of the extensions and the line break and tab between
    // elements must make no difference.
    const QvResult result =
        read("[" + action("a.R3D", "5", "18446744073709551615") + ",\n\t" + action("b.mov") + ", " +
             action("c.BrAw") + ", " + action("d.r3d") + ", " + action("noextension") + "]");
    ASSERT_FALSE(result.isError) << result.messageText();
    ASSERT_EQ(actions->size(), 5u);
    const KX_MEDIA_FORMAT expected[] = {KX_MEDIA_FORMAT_R3D, KX_MEDIA_FORMAT_UNKNOWN, KX_MEDIA_FORMAT_BRAW,
                                        KX_MEDIA_FORMAT_R3D, KX_MEDIA_FORMAT_UNKNOWN};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ((*actions)[i]->format, expected[i]) << i;
    const TrimAction& first = *(*actions)[0];
    EXPECT_EQ(first.inputPath, "a.R3D");
    EXPECT_EQ(first.outputPath, "/out/a.R3D");
    EXPECT_EQ(first.startFrame, 5u);
    EXPECT_EQ(first.endFrame, 18446744073709551615u);
    EXPECT_EQ(first.progress, 0.0f);
    // Each format is listed once, in the order in which it is first needed: the second R3D clip
    // adds nothing, and unknown formats are left out.
    EXPECT_EQ(formats, (std::vector<KX_MEDIA_FORMAT>{KX_MEDIA_FORMAT_R3D, KX_MEDIA_FORMAT_BRAW}));
}

TEST_F(TrimCommandFile, FaultsEndTheReadWithTheirText) {
    struct Case {
        std::string content;
        std::string message;
    };
    // Three good actions come first so that the faulty one has index 3, which shows that the
    // message gives the real position and not a fixed 0.
    const std::string three = action("a.braw") + "," + action("b.braw") + "," + action("c.braw") + ",";
    const Case cases[] = {
        {"[", "Error Reading Json : Error JSON Syntax"},
        {"{\"input_file\": \"a.braw\"}", "Error Reading Json : Json should be an Array"},
        {"[" + action("a.braw") + ", 4]", "Error Reading Json : Element in Array is not Object"},
        {"[{\"input_file\": \"a.braw\", \"start_time_frame\": 0, \"end_time_frame\": 1}]",
         "Error Reading Json : Object at index 0 and key : output_file : Key not found in Object"},
        {"[" + three + action("d.braw", "-1") + "]",
         "Error Reading Json : Object at index 3 and key : start_time_frame : Error Syntax"},
        {"[" + three + action("d.braw", "2.5") + "]",
         "Error Reading Json : Object at index 3 and key : start_time_frame : Error Syntax"},
        {"[" + action("a.braw", "0", "\"10\"") + "]",
         "Error Reading Json : Object at index 0 and key : end_time_frame : Error Syntax"},
        {"[{\"input_file\": 3}]",
         "Error Reading Json : Object at index 0 and key : input_file : Error Syntax"},
    };
    for (const Case& c : cases) {
        const QvResult result = read(c.content);
        EXPECT_TRUE(result.isError) << c.content;
        EXPECT_EQ(result.messageText(), c.message) << c.content;
    }
    const QvResult missing = readJSONTrimCommand(dir.file("missing.json"), actions, formats);
    EXPECT_EQ(missing.messageText(), "Error Reading Json : Not Found");
}

TEST_F(TrimCommandFile, ActionsBeyondTheLimitAreLeftOutWithAWarning) {
    // Only the action at index kMaxTrimActions, the first one over the limit, is an R3D clip. If
    // it were read in spite of the limit, R3D would show up in formats, which the last check would
    // catch.
    const auto runList = [this](uint64_t count) {
        std::string content = "[";
        for (uint64_t i = 0; i < count; ++i)
            content += (i == 0 ? "" : ",") + action(i == kMaxTrimActions ? "last.r3d" : "clip.braw");
        actions->clear();
        formats.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read(content + "]").isError) << count;
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(runList(kMaxTrimActions), "");
    EXPECT_EQ(actions->size(), kMaxTrimActions);
    EXPECT_EQ(
        runList(kMaxTrimActions + 1),
        "Trim command file holds more than 50000 actions : the actions after the 50000th are not trimmed\n");
    EXPECT_EQ(actions->size(), kMaxTrimActions);
    EXPECT_EQ(formats, std::vector<KX_MEDIA_FORMAT>{KX_MEDIA_FORMAT_BRAW});
}

TEST_F(TrimCommandFile, UnknownFormatsGiveTheirResultWithoutTrimming) {
    QV_JSON result;
    result.initEmptyJSON(false);
    // The format is left at its default instead of being worked out from the .mov name, as the
    // reader is not involved here. The call still has to add a complete result object, with an
    // empty final path.
    auto mov = std::make_shared<TrimAction>();
    mov->inputPath = dir.file("clip.mov");
    mov->outputPath = dir.file("out.mov");
    trim_and_fillJsonOutput(0, mov, result);
    EXPECT_EQ(result.generateJsonFinalString(),
              "[{\"input_file\":\"" + mov->inputPath.Str() + "\",\"output_file\":\"" + mov->outputPath.Str() +
                  "\",\"success\":false,\"details\":\"Unknown format\",\"finalTrimmedFilepath\":\"\"}]");
}

TEST_F(TrimCommandFile, LongDetailsAreCutAtACharacterBoundary) {
    QV_JSON result;
    result.initEmptyJSON(false);
    auto braw = std::make_shared<TrimAction>();
    braw->format = KX_MEDIA_FORMAT_BRAW;
    // 49 bytes before the two-byte characters: the 256th byte is the first half of one.
    braw->inputPath = "/a";
    // This adds 300 bytes, well past the cut. After the 49 bytes in front, 206 of the 255 bytes
    // kept remain, which is exactly 103 whole characters; a 256th byte would split the 104th and
    // leave invalid UTF-8 in the JSON.
    for (int i = 0; i < 150; ++i)
        braw->inputPath += "\xC3\xA9";
    braw->inputPath += ".braw";
    braw->outputPath = "/out/clip.braw";
    // A start after the end makes the call fail with a message that holds the long path. Unlike
    // with an unknown format, the final path in the result is then the output path.
    braw->startFrame = 20;
    braw->endFrame = 10;
    trim_and_fillJsonOutput(0, braw, result);
    const std::string details =
        ("FrameOut is superior to FrameIn for filepath : " + braw->inputPath.Str()).substr(0, 255);
    EXPECT_EQ(result.generateJsonFinalString(),
              "[{\"input_file\":\"" + braw->inputPath.Str() +
                  "\",\"output_file\":\"/out/clip.braw\",\"success\":false,\"details\":\"" + details +
                  "\",\"finalTrimmedFilepath\":\"/out/clip.braw\"}]");
}
