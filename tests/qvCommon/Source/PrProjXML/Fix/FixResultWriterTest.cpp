/*
 * Checks the JSON that reports the outcome of the actions. The tests read an action file into
 * FixProject with the real reader, change some outcomes by hand where the rewrite would do so,
 * write the result and compare the whole text. Groups keep their names, actions follow the order
 * of the kinds and then the order within their list, and requested global actions go into a group
 * of their own at the end. Comparing text pins the order of the fields, the indentation and the
 * number format too.
 */
#include "PrProjXML/Fix/FixResultWriter.h"

#include "PrProjXML/Fix/FixActionsReader.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Owns the temporary directory and the FixProject that the reader fills and the writer reports on.
// Reading has to come first, since the writer echoes whatever groups the reader created.
class WriteFixResult : public testing::Test {
protected:
    dmtest::TempDir dir;
    FixProject fix;

    // Returns void because ASSERT_TRUE needs that. A failure leaves this helper but not the
    // calling test, which then goes on and fails in its own checks.
    void readActions(const std::string& text) {
        const std::string path = dir.file("actions.json");
        dmtest::writeFile(path, text);
        const QvResult result = readJSONReplaceAndFixActions(path.c_str(), fix);
        ASSERT_TRUE(result.isSuccess()) << result.messageText();
    }

    // Uses EXPECT_TRUE since a function with a return value cannot hold an ASSERT. After a failed
    // write the test still compares whatever the file holds.
    std::string writeResult() {
        const std::string path = dir.file("result.json");
        const QvResult result = writeJSONReplaceAndFixActions(path.c_str(), fix);
        EXPECT_TRUE(result.isSuccess()) << result.messageText();
        return dmtest::readFile(path);
    }
};

// The file lists the kinds backwards: the result follows its own kind order, not the file's.
const char* const kOneOfEachKind = R"({"g": [
    {"action": "setSeqTrackOrder", "sequenceID": "s9", "videoTrack_fromOldIndexToNew": [1, 0]},
    {"action": "setTrackItemInfos", "itemID": "t8", "setInOutPoints": true, "trackItemInPoint": 10,
     "trackItemOutPoint": 20, "setAdjustmentLayer": true, "audioGain": "-3.5"},
    {"action": "unMergeClips", "itemID": "p7"},
    {"action": "fixHoldFrame_trackItem", "input_file": "C:\\m\\e.mov", "itemID": "t6", "newHoldFrame": 12.5},
    {"action": "fixMarkers_projectItem", "input_file": "/m/b.mov", "itemID": "p1", "ticksShift": 3},
    {"action": "fixKeyFrames_trackItem", "itemID": "t3", "ticksShift": -4.25},
    {"action": "fixKeyFrames_projectItem", "itemID": "p2", "ticksShift": 100},
    {"action": "fixHardSubclip", "input_file": "/m/d.mov", "projectItemID": "p5",
     "subclipInPointTicks": 254016000000, "subclipOutPointTicks": 508032000000},
    {"action": "fixSubclip", "input_file": "/m/c.mov", "projectItemID": "p4"},
    {"action": "replaceMediaPath", "input_file": "/m/a.mov", "projectItemID": "p0", "output_file": "/o/a.mov",
     "isFileProjectItem": true},
    {"action": "replaceMediaPath", "input_file": "/m/f.mov", "projectItemID": "noProjectItem",
     "output_file": "/o/f.mov", "isFileProjectItem": false},
    {"action": "removeMediaHistory"}, {"action": "fixProductionRef"}
]})";

// isFileProjectItem is written only when it is true, so the second replacement lacks it. A
// ticksShift is a floating-point number and 100 comes back as 100.0, while the subclip and
// track-item points stay integers. The backslashes of "C:\m\e.mov" come back as slashes.
const char* const kOneOfEachKindResult = R"({
    "g": [
        {
            "action": "replaceMediaPath",
            "isFileProjectItem": true,
            "projectItemID": "p0",
            "input_file": "/m/a.mov",
            "output_file": "D:/o/a.mov",
            "success": true
        },
        {
            "action": "replaceMediaPath",
            "projectItemID": "noProjectItem",
            "input_file": "/m/f.mov",
            "output_file": "/o/f.mov",
            "success": false
        },
        {
            "action": "fixSubclip",
            "input_file": "/m/c.mov",
            "projectItemID": "p4",
            "success": false
        },
        {
            "action": "fixHardSubclip",
            "input_file": "/m/d.mov",
            "subclipInPointTicks": 254016000000,
            "subclipOutPointTicks": 508032000000,
            "success": false
        },
        {
            "action": "fixKeyFrames_projectItem",
            "itemID": "p2",
            "ticksShift": 100.0,
            "success": false
        },
        {
            "action": "fixKeyFrames_trackItem",
            "itemID": "t3",
            "ticksShift": -4.25,
            "success": false
        },
        {
            "action": "fixKeyFrames_trackItem",
            "itemID": "added",
            "ticksShift": 0.5,
            "success": true
        },
        {
            "action": "fixMarkers_projectItem",
            "input_file": "/m/b.mov",
            "itemID": "p1",
            "ticksShift": 3.0,
            "success": false
        },
        {
            "action": "fixHoldFrame_trackItem",
            "input_file": "C:/m/e.mov",
            "itemID": "t6",
            "newHoldFrame": 12.5,
            "success": false
        },
        {
            "action": "unMergeClip",
            "itemID": "p7",
            "success": false
        },
        {
            "action": "setTrackItemInfos",
            "itemID": "t8",
            "setInOutPoints": true,
            "trackItemInPoint": 10,
            "trackItemOutPoint": 20,
            "setAdjustmentLayer": true,
            "audioGain": "-3.5",
            "success": false
        },
        {
            "action": "setSeqTrackOrder",
            "sequenceID": "s9",
            "success": false
        }
    ],
    "global": [
        {
            "action": "fixProductionRef",
            "success": true
        },
        {
            "action": "removeMediaHistory",
            "success": true
        }
    ]
})";

TEST_F(WriteFixResult, EchoesEveryActionInKindOrderWithItsOutcome) {
    readActions(kOneOfEachKind);
    // A reference and not a copy, so the changes below reach the lists that the writer reads. at()
    // throws if the reader made no group "g".
    auto& group = *fix.groupKeyToActions.at("g");
    // The file has two replacements, and front() is the one for "p0" because a list keeps the
    // order of reading. The lists hold the base type, and the static cast is valid since the
    // reader put a ReplaceAction into this slot.
    const auto replace = std::static_pointer_cast<ReplaceAction>(group[replaceMediaPath]->front());
    replace->success = true;
    // Written with backslashes on purpose: the result must show "D:/o/a.mov".
    replace->outputFile = "D:\\o\\a.mov";
    fix.globalActions->at(FixProject::kFixProductionRef)->success = true;
    // A record a planner added keeps its default kind and is written as one of its list.
    auto added = std::make_shared<KeyframesFixAction>();
    added->itemID = "added";
    added->ticksShift = 0.5;
    added->success = true;
    // Appended after the action for "t3", so it is written behind it.
    group[fixKeyFrames_trackItem]->push_back(added);

    EXPECT_EQ(writeResult(), kOneOfEachKindResult);
    // The writer converts the separators in the action itself and not just in the text, so the
    // record differs after writing.
    EXPECT_EQ(replace->outputFile, "D:/o/a.mov");
}

TEST_F(WriteFixResult, OmitsTheGlobalGroupAndUnrequestedGlobalActions) {
    // The name "global" is taken by the report on global actions, so an input group of that name
    // is left out of the result. The group "empty" holds no action and is still echoed as an empty
    // list.
    readActions(R"({"global": [{"action": "unMergeClips", "itemID": "p"}], "empty": []})");
    EXPECT_EQ(writeResult(), "{\n    \"empty\": []\n}");

    // Setting the flags after the first write is enough, because the writer looks at them on each
    // call. The "global" list then contains the two requested records and nothing of the input
    // group with the same name.
    fix.globalActionRequested[FixProject::kRemoveMediaHistory] = true;
    fix.globalActionRequested[FixProject::kUnMergeClipsAll] = true;
    // No rewrite has run, so both records still hold their default outcome. The media history is
    // reported as successful once it is requested, whereas un-merging all reports the false of its
    // record. The order is that of the writer, and fixProductionRef is absent because nobody asked
    // for it.
    EXPECT_EQ(writeResult(), R"({
    "empty": [],
    "global": [
        {
            "action": "unMergeClipsAll",
            "success": false
        },
        {
            "action": "removeMediaHistory",
            "success": true
        }
    ]
})");
}

TEST_F(WriteFixResult, FailedWriteIsAnErrorAndLeavesNoFile) {
    readActions(R"({"g": [{"action": "unMergeClips", "itemID": "p"}]})");
    // The directory "missing" does not exist and the writer does not create it, so opening the
    // file fails although the actions were read correctly.
    const std::string path = dir.file("missing/result.json");

    const QvResult result = writeJSONReplaceAndFixActions(path.c_str(), fix);

    EXPECT_TRUE(result.isError);
    // The message reaches the caller, so its exact text is part of what is checked.
    EXPECT_EQ(result.messageText(), "Impossible to write JSON Result File : Error Writing");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
