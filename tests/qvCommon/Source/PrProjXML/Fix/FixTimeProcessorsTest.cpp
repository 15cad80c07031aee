/*
 * Runs the second-pass tag processors over small hand-written XML and compares the whole output
 * text, so a changed tab or newline fails a test as surely as a wrong value. A test binds actions
 * to XML ids in the fixture's FixProject, builds the rows for the tags it needs and passes rows
 * and body to rewriteBody. The processors find their action by element id, rewrite the matching
 * lines and report through the action's success flag, while bad input is logged and, for
 * keyframes, also thrown. Elements with no bound action are expected to come out unchanged.
 */
#include "PrProjXML/Fix/FixTimeProcessors.h"

#include "PrProjXML/Fix/HoldFrameFixAction.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/MarkersFixAction.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using dmtest::LogCapture;
using testing::Contains;
using testing::HasSubstr;

namespace {

// One second-pass rewrite of a hand-written XML through the processors under test, with actions bound
// directly by XML id as the planners would bind them.
class FixTimeProcessorsTest : public testing::Test {
protected:
    std::vector<XML_TAG_PROCESSED> keyframeRows() {
        return {dmtest::fixRow("VideoComponentParam", "ObjectID", 0, fixComponentParamTag(fix)),
                dmtest::fixRow("AudioComponentParam", "ObjectID", 1, fixComponentParamTag(fix))};
    }

    std::vector<XML_TAG_PROCESSED> clipRows() {
        return {dmtest::fixRow("VideoClip", "ObjectID", 0, fixClipTag(fix)),
                dmtest::fixRow("AudioClip", "ObjectID", 1, fixClipTag(fix))};
    }

    std::vector<XML_TAG_PROCESSED> trackRows() {
        // Both track group rows work on one shared line buffer, so lines left over from one group
        // could reach the next.
        auto buffer = std::make_shared<std::vector<qvUtf8String>>();
        return {dmtest::fixRow("VideoTrackGroup", "ObjectID", 0, fixTrackGroupTag(fix, buffer)),
                dmtest::fixRow("AudioTrackGroup", "ObjectID", 1, fixTrackGroupTag(fix, buffer)),
                dmtest::fixRow("VideoClipTrack", "ObjectUID", 0, fixClipTrackTag(fix)),
                dmtest::fixRow("AudioClipTrack", "ObjectUID", 1, fixClipTrackTag(fix))};
    }

    // The same action object is stored under each id, so one success flag answers for all of them.
    // Binding an id again for the same kind replaces the earlier action.
    template <typename Action>
    std::shared_ptr<Action> bind(PRPROJ_ACTION_ID kind, const std::vector<std::string>& ids) {
        auto action = std::make_shared<Action>();
        action->id = kind;
        action->itemID = "item";
        action->groupKey = "g";
        // at() throws if the kind has no entry, so this relies on getOrCreateAction having made a
        // list for it.
        fix.getOrCreateAction("g")->at(kind)->push_back(action);
        for (const std::string& id : ids)
            fix.idToAction[kind][id] = action;
        return action;
    }

    // googletest builds a new fixture for each test, so bindings do not leak between tests, but a
    // test that loops over cases has to clear idToAction itself.
    FixProject fix;
};

// Puts the element at one tab and ends each line with a newline; callers supply the deeper
// indentation inside their lines.
std::string element(const std::string& name, const std::string& idAttribute, const std::string& id,
                    const std::vector<std::string>& lines) {
    std::string xml = "\t<" + name + " " + idAttribute + "=\"" + id + "\" Version=\"1\">\n";
    for (const std::string& line : lines)
        xml += line + "\n";
    return xml + "\t</" + name + ">\n";
}

// The ticks text goes into the JSON unquoted and unchecked, which lets a test pass a broken number
// such as 1e.
std::string marker(const std::string& id, const std::string& ticks) {
    return element(
        "Marker", "ObjectID", id,
        {"\t\t<Data>{\"mStartTime\":{\"ticks\":" + ticks + "},\"mDuration\":{\"ticks\":0}}</Data>"});
}

std::string param(const std::string& id, const std::string& keyframes, const std::string& kind = "Video") {
    return element(kind + "ComponentParam", "ObjectID", id,
                   {"\t\t<ParameterID>1</ParameterID>", "\t\t<Keyframes>" + keyframes + "</Keyframes>"});
}

// ---- Markers --------------------------------------------------------------------------------------

TEST_F(FixTimeProcessorsTest, MarkerStartIsShiftedWithSixDecimalsOnlyForBoundMarkers) {
    // The shift is subtracted: 1000 - 250 gives 750, written as 750.000000. m2 has no action and
    // keeps its integer text.
    const auto shifted = bind<MarkersFixAction>(fixMarkers_projectItem, {"m1"});
    shifted->ticksShift = 250;
    // 1e begins with a digit, so a parser content with a leading number would read 1. The whole
    // text has to be numeric; otherwise the line stays as it was and the action is not marked
    // successful.
    const auto notNumber = bind<MarkersFixAction>(fixMarkers_projectItem, {"m3"});
    LogCapture log(QV_LOG_ERR);

    const std::string out =
        dmtest::rewriteBody({dmtest::fixRow("Marker", "ObjectID", 3, fixMarkerTag(fix))},
                            marker("m1", "1000") + marker("m2", "1000") + marker("m3", "1e"));

    EXPECT_EQ(out, marker("m1", "750.000000") + marker("m2", "1000") + marker("m3", "1e"));
    EXPECT_TRUE(shifted->success);
    EXPECT_FALSE(notNumber->success);
    EXPECT_THAT(log.messages(), Contains(HasSubstr("Marker start is not a number for item item")));
}

// ---- Keyframes ------------------------------------------------------------------------------------

struct KeyframeCase {
    // Keyframes are separated by semicolons, and the first comma-separated field of each is its
    // time.
    std::string before;
    double shift;
    std::string after;
    // Expected success flag; it stays false when the text holds no time to shift.
    bool done;
};

TEST_F(FixTimeProcessorsTest, KeyframeTimesAreShiftedKeepingFieldsSeparatorsAndIntegralForm) {
    // Times without a decimal point stay integral and are rounded, not cut: 1000 - 0.25 is 999.75
    // and comes out as 1000. A time with a fraction keeps it, so 1000.25 - 500 gives 500.25. Empty
    // entries and a missing final semicolon are preserved, and ";;" has nothing to shift, so its
    // action does not succeed.
    const std::vector<KeyframeCase> cases = {
        {"1000,5;2000,7;", 500, "500,5;1500,7;", true},
        {"1000.25,5,x", 500, "500.25,5,x", true},
        {"1000,5", 0.25, "1000,5", true},
        {";;1000;", 1000, ";;0;", true},
        {";;", 1000, ";;", false},
    };
    for (const KeyframeCase& c : cases) {
        SCOPED_TRACE(c.before);
        // Swapping in an empty map drops the previous case's bindings. Just idToAction is reset;
        // the list under group "g" still holds the earlier actions.
        FixProject fresh;
        fix.idToAction.swap(fresh.idToAction);
        const auto action = bind<KeyframesFixAction>(fixKeyFrames_trackItem, {"p1"});
        action->ticksShift = c.shift;

        // p1 is an audio parameter and p2 a video one with the same text, so one pass covers both
        // rows and shows that the binding, not the content, selects what is shifted.
        EXPECT_EQ(dmtest::rewriteBody(keyframeRows(), param("p1", c.before, "Audio") + param("p2", c.before)),
                  param("p1", c.after, "Audio") + param("p2", c.before));
        EXPECT_EQ(action->success, c.done);
    }
}

// Both kinds are bound to p1, but just one shift may apply. 1000 - 100 gives 900, whereas the
// track item action would give 100 and both together 0. The losing action keeps success false, so
// its state tells that it was not used.
TEST_F(FixTimeProcessorsTest, ProjectItemKeyframeActionWinsOverTrackItemAction) {
    const auto projectItem = bind<KeyframesFixAction>(fixKeyFrames_projectItem, {"p1"});
    projectItem->ticksShift = 100;
    const auto trackItem = bind<KeyframesFixAction>(fixKeyFrames_trackItem, {"p1"});
    trackItem->ticksShift = 900;

    EXPECT_EQ(dmtest::rewriteBody(keyframeRows(), param("p1", "1000,1")), param("p1", "900,1"));
    EXPECT_TRUE(projectItem->success);
    EXPECT_FALSE(trackItem->success);
}

TEST_F(FixTimeProcessorsTest, MalformedKeyframeOfAShiftedParameterAbandonsTheRewrite) {
    const auto action = bind<KeyframesFixAction>(fixKeyFrames_projectItem, {"p1"});
    action->ticksShift = 10;
    LogCapture log(QV_LOG_ERR);

    // An unbound parameter with the same text passes untouched; the bound one throws.
    try {
        dmtest::rewriteBody(keyframeRows(), param("p2", "1000,5;abc,7") + param("p1", "1000,5;abc,7"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "First element in keyframe is not number for keyframe ID p1");
    }
    // The first keyframe, 1000, is valid, yet it does not count as a partial success, because the
    // throw on "abc" ends the rewrite. The same message is both logged and thrown.
    EXPECT_FALSE(action->success);
    EXPECT_THAT(log.messages(), Contains("First element in keyframe is not number for keyframe ID p1"));
}

// ---- Clips ----------------------------------------------------------------------------------------

std::string clip(const std::string& kind, const std::string& id, const std::vector<std::string>& clipLines,
                 const std::vector<std::string>& after = {}) {
    // clipLines land inside the Clip block at three tabs, while the lines in after follow its end
    // tag and bring their own indentation. The split matters because some settings are written
    // inside the block and others behind it.
    std::vector<std::string> lines = {"\t\t<Clip Version=\"18\">"};
    for (const std::string& line : clipLines)
        lines.push_back("\t\t\t" + line);
    lines.push_back("\t\t</Clip>");
    lines.insert(lines.end(), after.begin(), after.end());
    return element(kind + "Clip", "ObjectID", id, lines);
}

TEST_F(FixTimeProcessorsTest, HoldFrameIsSetOnVideoClipsOnly) {
    const auto video = bind<HoldFrameFixAction>(fixHoldFrame_trackItem, {"v1"});
    // The fractional part is there to show that the hold frame is written as a whole number:
    // 5080320000.4 becomes 5080320000.
    video->newHoldFrame = 5080320000.4;
    // This action is bound correctly and its clip has a FrameHoldStart line, so the clip kind
    // alone is what keeps it from being applied.
    const auto audio = bind<HoldFrameFixAction>(fixHoldFrame_trackItem, {"a1"});
    audio->newHoldFrame = 7;

    const std::vector<std::string> lines = {"<InPoint>0</InPoint>", "<FrameHoldStart>0</FrameHoldStart>"};
    const std::string out =
        dmtest::rewriteBody(clipRows(), clip("Video", "v1", lines) + clip("Audio", "a1", lines));

    EXPECT_EQ(out,
              clip("Video", "v1", {"<InPoint>0</InPoint>", "<FrameHoldStart>5080320000</FrameHoldStart>"}) +
                  clip("Audio", "a1", lines));
    EXPECT_TRUE(video->success);
    EXPECT_FALSE(audio->success);
}

TEST_F(FixTimeProcessorsTest, InAndOutPointsAreSetAndSucceedOnlyWhenBothWereFound) {
    const auto both = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"v1"});
    // v2 has no OutPoint line. Its in point is still rewritten, so a false success flag does not
    // mean that the output was left untouched.
    const auto inOnly = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"v2"});
    for (const auto& action : {both, inOnly}) {
        action->setInOutPoints = true;
        action->trackItemInPoint = 254016000000;
        action->trackItemOutPoint = 508032000000;
    }

    const std::string out = dmtest::rewriteBody(
        clipRows(), clip("Video", "v1", {"<InPoint>10</InPoint>", "<OutPoint>20</OutPoint>"}) +
                        clip("Video", "v2", {"<InPoint>10</InPoint>"}));

    EXPECT_EQ(out,
              clip("Video", "v1", {"<InPoint>254016000000</InPoint>", "<OutPoint>508032000000</OutPoint>"}) +
                  clip("Video", "v2", {"<InPoint>254016000000</InPoint>"}));
    EXPECT_TRUE(both->success);
    EXPECT_FALSE(inOnly->success);
}

// The new line goes directly behind the end tag of Clip, ahead of the lines already there, and
// takes the two tabs of that end tag rather than the three of the block's content.
TEST_F(FixTimeProcessorsTest, AdjustmentLayerLineFollowsTheClipEndAtItsIndentation) {
    const auto action = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"v1"});
    action->setAdjustmentLayer = true;

    const std::string out =
        dmtest::rewriteBody(clipRows(), clip("Video", "v1", {"<InPoint>10</InPoint>"}, {"\t\t<Other/>"}));

    EXPECT_EQ(out, clip("Video", "v1", {"<InPoint>10</InPoint>"},
                        {"\t\t<AdjustmentLayer>true</AdjustmentLayer>", "\t\t<Other/>"}));
    EXPECT_TRUE(action->success);
}

TEST_F(FixTimeProcessorsTest, GainIsReplacedOrInsertedBeforeTheChannelLayoutOnce) {
    // The three clips cover the places a gain can be: inside the Clip block, nowhere, and behind
    // the block. In a2 the layout line is the cue to insert a gain before it. In a3 the gain has
    // been replaced by the time the layout is reached, so a second one must not be added.
    const auto replaced = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"a1"});
    const auto inserted = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"a2"});
    const auto existing = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"a3"});
    for (const auto& action : {replaced, inserted, existing})
        action->audioGain = "0.5";
    const std::string layout = "\t\t<AudioChannelLayout>{\"c\":1}</AudioChannelLayout>";

    const std::string out = dmtest::rewriteBody(
        clipRows(), clip("Audio", "a1", {"<Gain>1</Gain>"}) + clip("Audio", "a2", {}, {layout}) +
                        clip("Audio", "a3", {}, {"\t\t<Gain>2</Gain>", layout}));

    EXPECT_EQ(out, clip("Audio", "a1", {"<Gain>0.5</Gain>"}) +
                       clip("Audio", "a2", {}, {"\t\t<Gain>0.5</Gain>", layout}) +
                       clip("Audio", "a3", {}, {"\t\t<Gain>0.5</Gain>", layout}));
    EXPECT_TRUE(replaced->success);
    EXPECT_TRUE(inserted->success);
    EXPECT_TRUE(existing->success);
}

TEST_F(FixTimeProcessorsTest, NoGainIsHandledAfterAnAdjustmentLayerLine) {
    // With both settings on one action, success stands for both together: the layer line is
    // written, but the gain keeps its 2, so the flag stays false.
    const auto action = bind<SetTrackItemInfosAction>(setTrackItemInfos, {"a1"});
    action->setAdjustmentLayer = true;
    action->audioGain = "0.5";
    const std::string layout = "\t\t<AudioChannelLayout>{\"c\":1}</AudioChannelLayout>";

    const std::string out =
        dmtest::rewriteBody(clipRows(), clip("Audio", "a1", {}, {"\t\t<Gain>2</Gain>", layout}));

    EXPECT_EQ(out, clip("Audio", "a1", {},
                        {"\t\t<AdjustmentLayer>true</AdjustmentLayer>", "\t\t<Gain>2</Gain>", layout}));
    EXPECT_FALSE(action->success);
}

// ---- Track orders ---------------------------------------------------------------------------------

std::string trackGroupLines(const std::string& kind, const std::string& id,
                            const std::vector<std::string>& tracks) {
    // Builds the nesting of Tracks inside TrackGroup, with one caller-supplied line per track at
    // four tabs. The lines are taken as they are, so a test can pass wrong or repeated indexes.
    std::vector<std::string> lines = {"\t\t<TrackGroup Version=\"1\">", "\t\t\t<Tracks Version=\"1\">"};
    for (const std::string& track : tracks)
        lines.push_back("\t\t\t\t" + track);
    lines.insert(lines.end(), {"\t\t\t</Tracks>", "\t\t</TrackGroup>"});
    return element(kind + "TrackGroup", "ObjectID", id, lines);
}

std::string trackRef(int index, const std::string& uid) {
    return "<Track Index=\"" + std::to_string(index) + "\" ObjectURef=\"" + uid + "\"/>";
}

// index is text rather than a number so that values such as 1.0 can be tested too.
std::string clipTrack(const std::string& kind, const std::string& uid, const std::string& index) {
    return element(
        kind + "ClipTrack", "ObjectUID", uid,
        {"\t\t<ClipTrack Version=\"1\">", "\t\t\t<Index>" + index + "</Index>", "\t\t</ClipTrack>"});
}

// An order is read as order[old index] = new index. For audio, {2, 0, 1} sends a0 to 2, a1 to 0
// and a2 to 1, which gives the lines a1, a2, a0 with Index attributes counted again from 0. The
// ClipTrack elements carry their own index and must agree with the group, so a1 goes from 1 to 0
// there as well. The ids "other" and "x1" are unbound and stay as they are.
TEST_F(FixTimeProcessorsTest, TrackOrderSwapsTrackLinesAndRenumbersTracks) {
    const auto action =
        bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"vg", "ag", "t0", "t1", "a0", "a1", "a2"});
    action->videoTrackFromOldIndexToNew = {1, 0};
    action->audioTrackFromOldIndexToNew = {2, 0, 1};

    const std::string out = dmtest::rewriteBody(
        trackRows(),
        trackGroupLines("Video", "vg", {trackRef(0, "t0"), trackRef(1, "t1")}) +
            trackGroupLines("Audio", "ag", {trackRef(0, "a0"), trackRef(1, "a1"), trackRef(2, "a2")}) +
            trackGroupLines("Video", "other", {trackRef(0, "x0"), trackRef(1, "x1")}) +
            clipTrack("Video", "t0", "0") + clipTrack("Video", "t1", "1") + clipTrack("Audio", "a1", "1") +
            clipTrack("Video", "x1", "1"));

    EXPECT_EQ(out,
              trackGroupLines("Video", "vg", {trackRef(0, "t1"), trackRef(1, "t0")}) +
                  trackGroupLines("Audio", "ag", {trackRef(0, "a1"), trackRef(1, "a2"), trackRef(2, "a0")}) +
                  trackGroupLines("Video", "other", {trackRef(0, "x0"), trackRef(1, "x1")}) +
                  clipTrack("Video", "t0", "1") + clipTrack("Video", "t1", "0") +
                  clipTrack("Audio", "a1", "0") + clipTrack("Video", "x1", "1"));
    EXPECT_TRUE(action->success);
}

TEST_F(FixTimeProcessorsTest, TrackLinesMoveByTheirIndexAttributeNotTheirPlaceInTheBlock) {
    const auto action = bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"vg"});
    // t1 stands first but has index 1, so it moves to 0, while t0 moves to 2 and t2 to 1. Going by
    // place in the block would give t0, t2, t1 instead.
    action->videoTrackFromOldIndexToNew = {2, 0, 1};

    EXPECT_EQ(dmtest::rewriteBody(
                  trackRows(),
                  trackGroupLines("Video", "vg", {trackRef(1, "t1"), trackRef(0, "t0"), trackRef(2, "t2")})),
              trackGroupLines("Video", "vg", {trackRef(0, "t1"), trackRef(1, "t2"), trackRef(2, "t0")}));
    EXPECT_TRUE(action->success);
}

struct BadOrderCase {
    std::vector<int> order;
    std::vector<std::string> tracks;
    // Full text of the expected log message, which ends with the id of the track group.
    std::string error;
};

TEST_F(FixTimeProcessorsTest, BadTrackOrderKeepsTheBlockAsItWas) {
    const std::string sizeError = "ERROR : Track Order has not the good size !vg";
    const std::string matchError =
        "ERROR : Track Order does not match the Track lines, block left as it is !vg";
    // In turn: three entries for two tracks, two tracks sent to the same position, a target of 2
    // when just 0 and 1 exist, two lines claiming index 0, and an index that is not a number. Each
    // would lose or misplace a track line if the block were reordered anyway.
    const std::vector<BadOrderCase> cases = {
        {{1, 0, 2}, {trackRef(0, "t0"), trackRef(1, "t1")}, sizeError},
        {{0, 0}, {trackRef(0, "t0"), trackRef(1, "t1")}, matchError},
        {{1, 2}, {trackRef(0, "t0"), trackRef(1, "t1")}, matchError},
        {{1, 0}, {trackRef(0, "t0"), trackRef(0, "t1")}, matchError},
        {{1, 0}, {trackRef(0, "t0"), "<Track Index=\"x\" ObjectURef=\"t1\"/>"}, matchError},
    };
    for (const BadOrderCase& c : cases) {
        SCOPED_TRACE(c.tracks.back() + " " + std::to_string(c.order.size()));
        // Clears the bindings of the previous case, so that "vg" leads to this case's action
        // alone.
        FixProject fresh;
        fix.idToAction.swap(fresh.idToAction);
        const auto action = bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"vg"});
        action->videoTrackFromOldIndexToNew = c.order;
        LogCapture log(QV_LOG_ERR);

        EXPECT_EQ(dmtest::rewriteBody(trackRows(), trackGroupLines("Video", "vg", c.tracks)),
                  trackGroupLines("Video", "vg", c.tracks));
        EXPECT_FALSE(action->success);
        EXPECT_THAT(log.messages(), Contains(c.error));
    }
}

// One action serves two groups. vg1 has one track for an order of two and is refused; vg2 is
// reordered normally afterwards. The later success must not hide the earlier failure, so the flag
// has to stay false.
TEST_F(FixTimeProcessorsTest, FailedBlockKeepsTheActionUnsuccessful) {
    const auto action = bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"vg1", "vg2"});
    action->videoTrackFromOldIndexToNew = {1, 0};
    const std::string bad = trackGroupLines("Video", "vg1", {trackRef(0, "t0")});
    const std::string good = trackGroupLines("Video", "vg2", {trackRef(0, "u0"), trackRef(1, "u1")});

    EXPECT_EQ(dmtest::rewriteBody(trackRows(), bad + good),
              bad + trackGroupLines("Video", "vg2", {trackRef(0, "u1"), trackRef(1, "u0")}));
    EXPECT_FALSE(action->success);
}

TEST_F(FixTimeProcessorsTest, UnclosedTracksBlockIsWrittenBackBeforeTheGroupEnd) {
    const auto action = bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"vg"});
    action->videoTrackFromOldIndexToNew = {1, 0};
    // The Tracks start tag has no matching end tag, so the group's own end tag is the last chance
    // to write the held lines. They come back in their old order, and the marker behind the group
    // shows that the rewrite carries on normally.
    const std::string group = element(
        "VideoTrackGroup", "ObjectID", "vg",
        {"\t\t\t<Tracks Version=\"1\">", "\t\t\t\t" + trackRef(0, "t0"), "\t\t\t\t" + trackRef(1, "t1")});
    LogCapture log(QV_LOG_ERR);

    EXPECT_EQ(dmtest::rewriteBody(trackRows(), group + marker("m", "1")), group + marker("m", "1"));
    EXPECT_FALSE(action->success);
    EXPECT_THAT(log.messages(), Contains(HasSubstr("Tracks block not closed")));
}

TEST_F(FixTimeProcessorsTest, ClipTrackIndexOutsideTheOrderOrNotAnIntegerIsLoggedAndKept) {
    // With three video entries the valid old indexes are 0 to 2, so 3 and -1 fall on either side
    // of the range. 1.0 is refused although it starts with a usable 1. For t4 the audio order
    // applies: index 1 is within {0, 0}, but both entries lead to 0, so the order as a whole is
    // rejected.
    const auto action = bind<SetSeqTrackOrderAction>(setSeqTrackOrder, {"t1", "t2", "t3", "t4"});
    action->videoTrackFromOldIndexToNew = {2, 0, 1};
    action->audioTrackFromOldIndexToNew = {0, 0};
    LogCapture log(QV_LOG_ERR);

    const std::string body = clipTrack("Video", "t1", "3") + clipTrack("Video", "t2", "-1") +
                             clipTrack("Video", "t3", "1.0") + clipTrack("Audio", "t4", "1");
    EXPECT_EQ(dmtest::rewriteBody(trackRows(), body), body);

    const std::vector<std::string> messages = log.messages();
    EXPECT_THAT(messages,
                Contains("Need to ReOrder Track : t1 - Line : \t\t\t<Index>3</Index> - Old Index is not in "
                         "vector : 3 - Vector Size : 3"));
    EXPECT_THAT(messages, Contains(HasSubstr("Old Index is not in vector : -1 - Vector Size : 3")));
    EXPECT_THAT(messages,
                Contains("Need to ReOrder Track : t3 - Line : \t\t\t<Index>1.0</Index> - Impossible to "
                         "parse Index as Int : 1.0"));
    EXPECT_THAT(messages,
                Contains(HasSubstr("Need to ReOrder Track : t4 - Line : \t\t\t<Index>1</Index> - Track "
                                   "Order is not a permutation")));
}

} // namespace
