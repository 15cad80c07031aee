/*
 * Checks how a JSON file of actions becomes typed records in a FixProject. The root object maps
 * group keys to arrays of actions; each test writes such text to a temporary file, has
 * readJSONReplaceAndFixActions load it, and then looks at the error message or at the records by
 * group and kind. A wrong shape, a bad required member or an exceeded limit stops the reading with
 * an error, while unknown actions and mistyped optional members are passed over. Reads within one
 * test add to the same FixProject.
 */
#include "PrProjXML/Fix/FixActionsReader.h"

#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/HoldFrameFixAction.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/MarkersFixAction.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "PrProjXML/Fix/UnMergeAction.h"
#include "support/FileContent.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Joins count copies with commas and no trailing comma, so repeated("0", 3) gives 0,0,0. It lets
// the limit tests build long JSON arrays.
std::string repeated(const std::string& element, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + element;
    return text;
}

// googletest creates a new fixture object for each test, so dir and fix start empty there. Several
// reads within one test share both.
class ReadFixActions : public testing::Test {
protected:
    dmtest::TempDir dir;
    FixProject fix;

    // Goes through a real file because the reader takes a path. Each call uses the same file name,
    // so a test sees just the text it wrote last.
    QvResult read(const std::string& text) {
        const std::string path = dir.file("actions.json");
        dmtest::writeFile(path, text);
        return readJSONReplaceAndFixActions(path.c_str(), fix);
    }

    // Fetches the single action of a kind in a group. The cast is unchecked, so Record must be the
    // type that the reader creates for that kind; a group that was not read makes at() throw.
    template <typename Record>
    std::shared_ptr<Record> only(const std::string& group, PRPROJ_ACTION_ID kind) {
        const auto& list = *fix.groupKeyToActions.at(group)->at(kind);
        EXPECT_EQ(list.size(), 1u);
        // The size check above is not fatal, so an empty list gets this far; calling front() on it
        // would be undefined.
        return list.empty() ? nullptr : std::static_pointer_cast<Record>(list.front());
    }
};

// The name appears in the trace of a failed case; message is compared in full, not as a fragment.
struct ErrorCase {
    std::string name;
    std::string json;
    std::string message;
};

// The number that follows is the position of the group in the root object, not that of the action:
// a fault in group "c" after "a" and "b" gives 2, even in its second action.
const std::string kFieldError = "Error Reading Json : Object at index ";

TEST_F(ReadFixActions, MalformedFileGivesItsExactMessage) {
    // A missing required member gives "Key not found in Object", and one of the wrong type, null
    // included, gives "Error Syntax". Members are checked in a fixed order, so input_file is
    // reported first even when projectItemID is wrong too. The oversized array holds empty
    // objects, which make no record and no error by themselves, so the count alone causes the
    // failure.
    const std::vector<ErrorCase> cases = {
        {"syntax", R"({"g": [)", "Error Reading Json : Error JSON Syntax"},
        {"root array", "[]", "Error Reading Json : Json should be an Object"},
        {"group not array", R"({"g": {}})", "Error Reading Json : Element in Object is not Array"},
        {"element not object", R"({"g": [1]})",
         kFieldError + "0 and key : Impossible to get Object in Action Array : Error Syntax"},
        {"index of the group, not of the action", R"({"a": [], "b": [], "c": [{"action": "x"},
            {"action": "replaceMediaPath", "input_file": "/i", "projectItemID": "p", "output_file": "/o"}]})",
         kFieldError + "2 and key : isFileProjectItem : Key not found in Object"},
        {"bool as string", R"({"g": [{"action": "replaceMediaPath", "input_file": "/i", "projectItemID": "p",
            "output_file": "/o", "isFileProjectItem": "true"}]})",
         kFieldError + "0 and key : isFileProjectItem : Error Syntax"},
        {"first member first", R"({"g": [{"action": "replaceMediaPath", "projectItemID": 3}]})",
         kFieldError + "0 and key : input_file : Key not found in Object"},
        {"output path", R"({"g": [{"action": "replaceMediaPath", "input_file": "/i", "projectItemID": "p",
            "output_file": null}]})",
         kFieldError + "0 and key : output_file : Error Syntax"},
        {"subclip id", R"({"g": [{"action": "fixSubclip", "input_file": "/i"}]})",
         kFieldError + "0 and key : projectItemID : Key not found in Object"},
        {"fraction is no integer", R"({"g": [{"action": "fixHardSubclip", "input_file": "/i",
            "projectItemID": "p", "subclipInPointTicks": 1.5, "subclipOutPointTicks": 2}]})",
         kFieldError + "0 and key : subclipInPointTicks : Error Syntax"},
        {"hard subclip out", R"({"g": [{"action": "fixHardSubclip", "input_file": "/i",
            "projectItemID": "p", "subclipInPointTicks": 1}]})",
         kFieldError + "0 and key : subclipOutPointTicks : Key not found in Object"},
        {"shift as string",
         R"({"g": [{"action": "fixKeyFrames_projectItem", "itemID": "p", "ticksShift": "3"}]})",
         kFieldError + "0 and key : ticksShift : Error Syntax"},
        {"track keyframes id", R"({"g": [{"action": "fixKeyFrames_trackItem", "ticksShift": 3}]})",
         kFieldError + "0 and key : itemID : Key not found in Object"},
        {"markers id",
         R"({"g": [{"action": "fixMarkers_projectItem", "input_file": "/i", "ticksShift": 1}]})",
         kFieldError + "0 and key : itemID : Key not found in Object"},
        {"hold frame", R"({"g": [{"action": "fixHoldFrame_trackItem", "input_file": "/i", "itemID": "t"}]})",
         kFieldError + "0 and key : newHoldFrame : Key not found in Object"},
        {"unmerge id", R"({"g": [{"action": "unMergeClips", "itemID": 7}]})",
         kFieldError + "0 and key : itemID : Error Syntax"},
        {"out point required",
         R"({"g": [{"action": "setTrackItemInfos", "itemID": "t", "setInOutPoints": true,
            "trackItemInPoint": 1}]})",
         kFieldError + "0 and key : trackItemOutPoint : Key not found in Object"},
        {"sequence id", R"({"g": [{"action": "setSeqTrackOrder", "sequenceID": 1}]})",
         kFieldError + "0 and key : sequenceID : Error Syntax"},
        {"order not array", R"({"g": [{"action": "setSeqTrackOrder", "sequenceID": "s",
            "audioTrack_fromOldIndexToNew": "0,1"}]})",
         kFieldError + "0 and key : audioTrack_fromOldIndexToNew : Error Syntax"},
        {"order too long",
         R"({"g": [{"action": "setSeqTrackOrder", "sequenceID": "s",
            "videoTrack_fromOldIndexToNew": [)" +
             repeated("0", 101) + "]}]}",
         kFieldError + "0 and key : videoTrack_fromOldIndexToNew : More than 100 tracks"},
        {"too many actions", R"({"a": [], "b": [)" + repeated("{}", 10001) + "]}",
         "Error Reading Json : Object at index 1 has 10001 actions, more than MAX_ACTION_PER_KEY 10000"},
    };
    // The cases share one FixProject, which does no harm because only the returned result is
    // checked.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QvResult result = read(c.json);
        EXPECT_TRUE(result.isError);
        EXPECT_EQ(result.messageText(), c.message);
    }
}

TEST_F(ReadFixActions, UnreadableFileAndTooManyGroupsAreErrors) {
    EXPECT_EQ(readJSONReplaceAndFixActions(dir.file("none.json").c_str(), fix).messageText(),
              "Error Reading Json : Not Found");
    // The directory itself exists but cannot be read as a file, which gives a different message
    // from a missing path.
    EXPECT_EQ(readJSONReplaceAndFixActions(dir.path().c_str(), fix).messageText(),
              "Error Reading Json : Error Reading");

    std::string groups;
    // Builds "0": [],"1": [] and so on, one key more than the limit of 10000.
    for (int i = 0; i < 10001; ++i)
        groups += (i ? ",\"" : "\"") + std::to_string(i) + "\": []";
    const QvResult result = read("{" + groups + "}");
    EXPECT_EQ(result.messageText(), "Error Reading Json : Object has 10001 keys, more than 10000");
    // The number of keys is checked before a group is created, so a refused file leaves nothing
    // behind.
    EXPECT_TRUE(fix.groupKeyToActions.empty());
}

// Reading stops at the second action, which has no itemID. The first one stays in the FixProject,
// and since only() expects a single entry, the test also proves that "c" was not read.
TEST_F(ReadFixActions, FailureKeepsTheActionsReadBefore) {
    const QvResult result = read(R"({"g": [{"action": "unMergeClips", "itemID": "a"},
        {"action": "unMergeClips"}, {"action": "unMergeClips", "itemID": "c"}]})");

    EXPECT_TRUE(result.isError);
    EXPECT_EQ(only<UnMergeAction>("g", unMergeClips)->itemID, "a");
}

TEST_F(ReadFixActions, EveryKindIsReadWithItsFieldsItemTypeAndGroup) {
    // Holds one action of each kind, so that the loop at the end can visit every list. The "extra"
    // member shows that unknown members are ignored.
    const QvResult result = read(R"({"g": [
        {"action": "replaceMediaPath", "input_file": "C:\\m\\..\\a.mov", "projectItemID": "p0",
         "output_file": "/o/a&amp;b.mov", "isFileProjectItem": true, "extra": 1},
        {"action": "fixMarkers_projectItem", "input_file": "/m/b.mov", "itemID": "p1", "ticksShift": 3},
        {"action": "fixKeyFrames_projectItem", "itemID": "p2", "ticksShift": -2.5},
        {"action": "fixKeyFrames_trackItem", "itemID": "t3", "ticksShift": 4},
        {"action": "fixSubclip", "input_file": "/m/c.mov", "projectItemID": "noProjectItem"},
        {"action": "fixHardSubclip", "input_file": "/m/d.mov", "projectItemID": "p5",
         "subclipInPointTicks": 254016000000, "subclipOutPointTicks": -9007199254740993},
        {"action": "fixHoldFrame_trackItem", "input_file": "/m/e.mov", "itemID": "t6", "newHoldFrame": 7.5},
        {"action": "unMergeClips", "itemID": "p7"},
        {"action": "setTrackItemInfos", "itemID": "t8", "setInOutPoints": true, "trackItemInPoint": 10,
         "trackItemOutPoint": 20, "setAdjustmentLayer": true, "audioGain": "-3.5"},
        {"action": "setSeqTrackOrder", "sequenceID": "s9", "videoTrack_fromOldIndexToNew": [2, "x", 0.5, 1],
         "audioTrack_fromOldIndexToNew": null}
    ]})");
    ASSERT_TRUE(result.isSuccess()) << result.messageText();

    const auto replace = only<ReplaceAction>("g", replaceMediaPath);
    // After JSON unescaping the input is C:\m\..\a.mov. Backslashes become slashes and "m/.."
    // cancels out, which leaves C:/a.mov.
    EXPECT_EQ(replace->inputFile, "C:/a.mov");
    // The XML entity &amp; is decoded to a plain ampersand.
    EXPECT_EQ(replace->outputFile, "/o/a&b.mov");
    EXPECT_EQ(replace->itemID, "p0");
    EXPECT_EQ(replace->itemType, itemType_projectItem);
    EXPECT_TRUE(replace->isFileProjectItem);
    const auto markers = only<MarkersFixAction>("g", fixMarkers_projectItem);
    // An integer in the JSON is accepted for a floating-point field.
    EXPECT_EQ(markers->ticksShift, 3.0);
    EXPECT_EQ(markers->itemType, itemType_projectItem);
    EXPECT_EQ(only<KeyframesFixAction>("g", fixKeyFrames_projectItem)->ticksShift, -2.5);
    EXPECT_EQ(only<KeyframesFixAction>("g", fixKeyFrames_trackItem)->itemType, itemType_trackItem);
    // "noProjectItem" is special only for a media replacement.
    const auto subclip = only<SubClipFixAction>("g", fixSubclip);
    EXPECT_EQ(subclip->itemType, itemType_projectItem);
    EXPECT_EQ(subclip->itemID, "noProjectItem");
    const auto hard = only<HardSubClipFixAction>("g", fixHardSubclip);
    EXPECT_EQ(hard->subclipInPointTicks, 254016000000);
    // The magnitude is 2^53 + 1, which a double cannot represent, so the value survives only if it
    // is read as a 64-bit integer throughout.
    EXPECT_EQ(hard->subclipOutPointTicks, -9007199254740993);
    const auto hold = only<HoldFrameFixAction>("g", fixHoldFrame_trackItem);
    EXPECT_EQ(hold->newHoldFrame, 7.5);
    EXPECT_EQ(hold->itemType, itemType_trackItem);
    EXPECT_TRUE(only<UnMergeAction>("g", unMergeClips)->originalTrackItemName.empty());
    const auto infos = only<SetTrackItemInfosAction>("g", setTrackItemInfos);
    EXPECT_TRUE(infos->setInOutPoints);
    EXPECT_EQ(infos->trackItemInPoint, 10);
    EXPECT_EQ(infos->trackItemOutPoint, 20);
    EXPECT_TRUE(infos->setAdjustmentLayer);
    EXPECT_EQ(infos->audioGain, "-3.5");
    const auto order = only<SetSeqTrackOrderAction>("g", setSeqTrackOrder);
    EXPECT_EQ(order->itemID, "s9");
    EXPECT_EQ(order->itemType, itemType_sequence);
    // "x" and 0.5 are not integers and become -1 instead of being dropped. Dropping them would
    // move the 1 from old index 3 to old index 1.
    EXPECT_THAT(order->videoTrackFromOldIndexToNew, ElementsAre(2, -1, -1, 1));
    // A null order counts as absent and gives an empty list, unlike a string, which is an error.
    EXPECT_THAT(order->audioTrackFromOldIndexToNew, IsEmpty());

    // The index in the group's lists must equal the kind stored in the action, as other code uses
    // the enum value to find the list.
    for (size_t kind = 0; kind < kPrProjActionKindCount; ++kind) {
        const auto& action = fix.groupKeyToActions.at("g")->at(kind)->front();
        EXPECT_EQ(action->id, static_cast<PRPROJ_ACTION_ID>(kind));
        EXPECT_EQ(action->groupKey, "g");
        EXPECT_FALSE(action->success);
        EXPECT_TRUE(fix.actionKindPresent[kind]);
    }
}

// Mistyped optional members are not errors: the number 1 does not turn setAdjustmentLayer on, and
// the number 2 does not become a gain text.
TEST_F(ReadFixActions, OptionalMembersKeepTheirDefaults) {
    ASSERT_TRUE(read(R"({"g": [
        {"action": "setTrackItemInfos", "itemID": "t", "trackItemInPoint": 5, "setAdjustmentLayer": 1,
         "audioGain": 2},
        {"action": "setSeqTrackOrder", "sequenceID": "s", "videoTrack_fromOldIndexToNew": [)" +
                     repeated("3", 100) + "]}]}")
                    .isSuccess());

    const auto infos = only<SetTrackItemInfosAction>("g", setTrackItemInfos);
    EXPECT_FALSE(infos->setInOutPoints);
    // The file gives 5, but without setInOutPoints the in point is not taken over.
    EXPECT_EQ(infos->trackItemInPoint, 0);
    EXPECT_FALSE(infos->setAdjustmentLayer);
    EXPECT_EQ(infos->audioGain, "");
    const auto order = only<SetSeqTrackOrderAction>("g", setSeqTrackOrder);
    // A track order of 100 entries is still accepted; 101 are refused in the error cases.
    EXPECT_EQ(order->videoTrackFromOldIndexToNew.size(), 100u);
    EXPECT_THAT(order->audioTrackFromOldIndexToNew, IsEmpty());
}

// Global actions set a flag and create no record, so the numeric itemID of removeMediaHistory goes
// unchecked. Names are case-sensitive, which makes "Fixsubclip" unknown, and an action without a
// name or with a numeric one is skipped as well.
TEST_F(ReadFixActions, GlobalAndUnknownActionsMakeNoRecord) {
    const QvResult result =
        read(R"({"a": [{"action": "removeMediaHistory", "itemID": 5}, {"action": "Fixsubclip"},
        {}, {"action": 3}], "": [{"action": "unMergeClipsAll"}], "a": [{"action": "unMergeClips", "itemID": "x"}],
        "empty": []})");

    ASSERT_TRUE(result.isSuccess()) << result.messageText();
    EXPECT_EQ(fix.globalActionRequested, std::vector<bool>({false, true, true}));
    // The groups are "a", "" and "empty": a group is created even if it gets no record, and an
    // empty string is a valid group key.
    ASSERT_EQ(fix.groupKeyToActions.size(), 3u);
    // A repeated group key adds to the same group.
    EXPECT_EQ(only<UnMergeAction>("a", unMergeClips)->itemID, "x");
    for (const auto& [key, group] : fix.groupKeyToActions) {
        size_t records = 0;
        for (const auto& list : *group)
            records += list->size();
        EXPECT_EQ(records, key == "a" ? 1u : 0u) << key;
    }
    // The one set entry stands at the position of unMergeClips; global actions do not count as a
    // kind present.
    EXPECT_EQ(fix.actionKindPresent,
              std::vector<bool>({false, false, false, false, false, false, false, true, false, false}));
}

TEST_F(ReadFixActions, ReplacementWithoutItemIsKeyedByItsPathAndAnEmptyKeyIsReported) {
    // The capture has to exist before the read, because the warnings are logged while the actions
    // are being read.
    dmtest::LogCapture log(QV_LOG_WARN);
    ASSERT_TRUE(read(R"({"g": [
        {"action": "replaceMediaPath", "input_file": "\\\\srv\\m\\a.mov", "projectItemID": "noProjectItem",
         "output_file": "/o", "isFileProjectItem": false},
        {"action": "replaceMediaPath", "input_file": "123", "projectItemID": "noProjectItem",
         "output_file": "/o", "isFileProjectItem": false},
        {"action": "unMergeClips", "itemID": ""}]})")
                    .isSuccess());

    const auto& replacements = *fix.groupKeyToActions.at("g")->at(replaceMediaPath);
    // An action with an empty key is still stored; it draws a warning, and the read as a whole
    // succeeds.
    ASSERT_EQ(replacements.size(), 2u);
    EXPECT_EQ(replacements[0]->itemType, itemType_noProjectItem);
    // The JSON text unescapes to \\srv\m\a.mov, and the double slash at the start survives the
    // normalising.
    EXPECT_EQ(FixProject::getBindingKey(*replacements[0]), "//srv/m/a.mov");
    // A synthetic medium's numeric path normalises to nothing: the action can bind to nothing.
    EXPECT_EQ(FixProject::getBindingKey(*replacements[1]), "");
    // The first replacement has a usable path and so draws no warning.
    EXPECT_THAT(log.messages(),
                ElementsAre("Action replaceMediaPath of key g names no item : it will not be carried out",
                            "Action unMergeClips of key g names no item : it will not be carried out"));
}

// Exactly 10000 actions are allowed; the error cases show that one more is refused.
TEST_F(ReadFixActions, ArrayAtTheActionLimitIsReadWhole) {
    const std::string action = R"({"action": "unMergeClips", "itemID": "i"})";
    ASSERT_TRUE(read(R"({"g": [)" + repeated(action, 10000) + "]}").isSuccess());
    EXPECT_EQ(fix.groupKeyToActions.at("g")->at(unMergeClips)->size(), 10000u);
}

} // namespace
