/*
 * Runs the whole rewrite on real files: actions are read from JSON, the project is written to
 * in.xml, and replaceMediaAndFixPrProjXML produces out.xml. The expected output is derived from
 * the input by a short list of line edits, so a change to a line outside the list fails the test.
 * Success flags on the actions are checked separately through failedActions or globalActions.
 * Further tests cover the progress lines on standard output and the errors for files that cannot
 * be opened or written.
 */
#include "PrProjXML/Fix/replaceMediaAndFixPrProjXML.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/FixActionsReader.h"
#include "qvCommon/Source/PrProjXML/MergedClipXML.h"
#include "support/FileContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dmtest;

// Marks an edit that removes its line. edited compares the replacement with it before anything
// else, so no real new line may have this text.
const std::string kDropped = "<dropped>";

std::string project(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + projectXml(body);
}

using dmtest::linesOf;

std::string withoutTabs(const std::string& line) {
    // A line of tabs only, or an empty one, has no other character; using the line's size then
    // gives an empty string, where passing npos to substr would throw.
    return line.substr(line.find_first_not_of('\t') == std::string::npos ? line.size()
                                                                         : line.find_first_not_of('\t'));
}

// Applies (old line, new line) edits, each to the first matching line after the previous edit; lines
// are compared and rewritten without their leading tabs, which stay.
std::vector<std::string> edited(std::vector<std::string> lines,
                                const std::vector<std::pair<std::string, std::string>>& edits) {
    // Moves only forward, so edits must be listed in file order. This lets the track order case
    // work: the first edit turns Index 0 of v0 into 1, and the next edit, which looks for Index 1,
    // starts behind that new line and finds the one of v1.
    size_t from = 0;
    for (const auto& [before, after] : edits) {
        while (from < lines.size() && withoutTabs(lines[from]) != before)
            ++from;
        if (from == lines.size()) {
            ADD_FAILURE() << "no line " << before;
            // The lines edited so far are returned, as the remaining edits have no defined
            // starting point.
            return lines;
        }
        // The line without its tabs equals the old text here, so the difference in length is
        // exactly the number of leading tabs.
        const std::string indent = lines[from].substr(0, lines[from].size() - before.size());
        if (after == kDropped) {
            // The position stays, because the following line moves up into it; this is what allows
            // edits to drop several neighbouring lines, as in the soft subclip case.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from));
        } else {
            // Each new line goes in front of the old one and pushes it down. With the old line at
            // 5 and one new line, the new one lands at 5, the old one moves to 6 and is erased
            // there, and 6 is then the line after the replacement.
            for (const std::string& added : linesOf(after))
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(from++), indent + added);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from));
        }
    }
    return lines;
}

// Gives each test a temporary directory and its own FixProject, with readActions to fill it and
// rewrite to run it.
class ReplaceMediaAndFixPrProjXML : public testing::Test {
protected:
    TempDir dir;
    // Held by pointer so that a test can swap in a fresh one between cases. Call fix() again after
    // a swap, since an earlier reference would point to the destroyed object.
    std::unique_ptr<FixProject> fixProject = std::make_unique<FixProject>();
    FixProject& fix() { return *fixProject; }
    prprojXMLGrowingFile written;

    void readActions(const std::string& json) {
        writeFile(dir.file("actions.json"), json);
        const QvResult read = readJSONReplaceAndFixActions(dir.file("actions.json"), fix());
        // A failed assertion leaves only this helper; the calling test goes on and will most
        // likely report further mismatches.
        ASSERT_FALSE(read.isError) << read.messageText();
    }

    // Rewrites `xml`; returns the output and leaves the progress lines in `progress`.
    std::string rewrite(const std::string& xml) {
        writeFile(dir.file("in.xml"), xml);
        // The capture surrounds just the call and ends before the check below, so that a failure
        // message reaches the console and not the captured text.
        testing::internal::CaptureStdout();
        const QvResult result =
            replaceMediaAndFixPrProjXML(dir.file("in.xml"), dir.file("out.xml"), written, fix());
        progress = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(result.isError) << result.messageText();
        return readFile(dir.file("out.xml"));
    }

    // Lists the unsuccessful actions as group key, slash, item id, so a mismatch names the
    // culprit. An empty result also comes from a project without actions, which is why it is used
    // together with a comparison of the output. The flags in globalActions are not looked at.
    std::vector<std::string> failedActions() const {
        std::vector<std::string> failed;
        for (const auto& [key, group] : fixProject->groupKeyToActions)
            for (const auto& list : *group)
                for (const auto& action : *list)
                    if (!action->success)
                        failed.push_back(key.Str() + "/" + action->itemID.Str());
        return failed;
    }

    std::string progress;
};

TEST_F(ReplaceMediaAndFixPrProjXML, NoActionCopiesEveryLineEndsTheLastAndReportsRisingProgress) {
    std::string body;
    // 150 clips give so many lines that a single one is far less than a hundredth of the file; a
    // short project could not produce the 90 or more progress steps required below.
    for (int i = 0; i < 150; ++i)
        body += sourcedClip("c" + std::to_string(i), "/Media/c" + std::to_string(i) + ".mov");
    std::string xml = project(body);
    // Removes the final newline, so the input ends in an unfinished line; the output is expected
    // to end it.
    xml.pop_back();

    EXPECT_EQ(rewrite(xml), xml + "\n");

    std::vector<float> values;
    for (const std::string& line : linesOf(progress)) {
        ASSERT_EQ(line.rfind("<<{\"progress\":", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 3), "}>>") << line;
        // The opening part has 14 characters and the closing part 3, hence the 17. A line with the
        // value 0.25 is 21 characters long, and the 4 from position 14 are the number.
        values.push_back(std::stof(line.substr(14, line.size() - 17)));
    }
    ASSERT_GE(values.size(), 90u);
    EXPECT_LT(values.front(), 0.03f);
    // Reports must be at least a hundredth apart. The small allowance covers the rounding of the
    // printed values and of the float subtraction.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i] - values[i - 1], 0.01f - 1e-6f) << i;
    EXPECT_GT(values.back(), 0.98f);
    EXPECT_LE(values.back(), 1.0f);
}

TEST_F(ReplaceMediaAndFixPrProjXML, RemovingTheMediaHistoryDropsItsLinesOnlyInsideMedia) {
    readActions(R"({"global": [{"action": "removeMediaHistory"}]})");
    const std::string history = "\t\t<MediaFileHistory0>/Old/a.mov</MediaFileHistory0>\n";
    const std::string media = "\t<Media ObjectUID=\"m1\" ClassID=\"c\" Version=\"1\">\n"
                              "\t\t<FilePath>/Media/a.mov</FilePath>\n" +
                              history + "\t</Media>\n";
    // The element in Other looks like media history but stands outside Media, so it has to
    // survive.
    const std::string rest =
        sourcedClip("b", "/Media/b.mov") + "\t<Other><MediaFileHistory>kept</MediaFileHistory></Other>\n";

    const std::string output = rewrite(project(media + rest));

    // The history line is the last one inside the medium, so the expected text is everything
    // before it, the closing line again and the rest.
    EXPECT_EQ(output, project(media.substr(0, media.find(history)) + "\t</Media>\n" + rest));
    EXPECT_TRUE(fix().globalActions->at(FixProject::kRemoveMediaHistory)->success);
}

TEST_F(ReplaceMediaAndFixPrProjXML, ReplacingOneMediumChangesExactlyItsPathLines) {
    // The item is addressed by its node id, which itemOverClips forms as "item-node". The
    // ampersand in the new path is there to check that it is escaped when written into XML.
    readActions(
        R"({"g": [{"action": "replaceMediaPath", "projectItemID": "item-node", "isFileProjectItem": false,
                   "input_file": "/Media/a.mov", "output_file": "/New/a & b.mov"}]})");
    // The action reaches a-media through the item's master clip, the clip a-clip and the source
    // a-src. The medium "other" has the same paths but no link to the item, so it must keep them,
    // and so must the title, which is not a path. a-media stands first because edited takes the
    // first matching line.
    const std::string xml = project(
        element("Media", "ObjectUID", "a-media",
                {"<RelativePath>../Media/a.mov</RelativePath>", "<FilePath>/Media/a.mov</FilePath>",
                 "<Title>a.mov</Title>", "<ActualMediaFilePath>/Media/a.mov</ActualMediaFilePath>"}) +
        element("VideoMediaSource", "ObjectID", "a-src",
                {"<MediaSource Version=\"4\">", uref("Media", "a-media"), "</MediaSource>"}) +
        sourceClip("VideoClip", "a-clip", "a-src") + itemOverClips("item", {"a-clip"}) +
        element("Media", "ObjectUID", "other",
                {"<RelativePath>../Media/a.mov</RelativePath>", "<FilePath>/Media/a.mov</FilePath>"}));

    EXPECT_EQ(linesOf(rewrite(xml)),
              edited(linesOf(xml),
                     {{"<RelativePath>../Media/a.mov</RelativePath>", kDropped},
                      {"<FilePath>/Media/a.mov</FilePath>", "<FilePath>/New/a &amp; b.mov</FilePath>"},
                      {"<ActualMediaFilePath>/Media/a.mov</ActualMediaFilePath>",
                       "<ActualMediaFilePath>/New/a &amp; b.mov</ActualMediaFilePath>"}}));
    EXPECT_EQ(failedActions(), std::vector<std::string>{});
}

// The marker is reached from the clip through the list "mk". Its start of 900 ticks shifted by 100
// is expected as 800, written with six decimals, so the number format changes along with the
// value.
std::string markersProject() {
    return element("Markers", "ObjectID", "mk", {ref("Second", "m1")}) +
           element("Marker", "ObjectID", "m1", {"<Marker>{\"mStartTime\":{\"ticks\":900}}</Marker>"}) +
           sourcedClip("a", "/Media/a.mov", {}, {ref("Markers", "mk")}) + itemOverClips("item", {"a-clip"});
}

// Only "kv" is linked to the item, through vchain and vfx. A shift of 500 takes its times from
// 1000 and 2000 to 500 and 1500, while the values after them stay; "other" belongs to no filter
// and must keep its time of 1000.
std::string keyframesProject() {
    return keyframedParam("kv", "1000,1.,0;2000,2.,0") + keyframedParam("other", "1000,1.,0") +
           filterComponent("vfx", {"kv"}) + componentChain("vchain", {"vfx"}) +
           sourcedClip("a", "/Media/a.mov") +
           itemOverClips("item", {"a-clip"}, {ref("VideoComponentChain", "vchain")});
}

// The given lines go on the clip, not on the track item: the actions name the track item, and the
// change has to arrive at the clip behind it. In the settings case the in point is already 1000,
// so only the out point line differs afterwards.
std::string clipItemProject(const std::vector<std::string>& clipLines) {
    return mediaClip("shot", "VideoClip", clipLines) + trackItem("VideoClipTrackItem", "ti", "shot-sc");
}

// The order is stored twice, as an Index line in each track and as the Track lines of the group,
// and both must change together. With the order 1, 0 the track v0 gets index 1, and slot 0 of the
// group then refers to v1.
std::string trackOrderProject() {
    return track("VideoClipTrack", "v0", {}, {}, {"<Index>0</Index>"}) +
           track("VideoClipTrack", "v1", {}, {}, {"<Index>1</Index>"}) +
           trackGroup("VideoTrackGroup", "vg", {"v0", "v1"}) + sequence("seq", "S", {"vg"});
}

// Contains lines that go and lookalikes that stay: the reference flag is dropped from ref-item,
// where it is true, but not from own-item, where it is false. In the master clip the path and the
// id are dropped, while the project guid and the name are expected to remain.
std::string productionRefProject() {
    return element("ClipProjectItem", "ObjectUID", "ref-item",
                   {"<BE.Project.ReferenceClip>true</BE.Project.ReferenceClip>", "<Name>r</Name>"}) +
           element("ClipProjectItem", "ObjectUID", "own-item",
                   {"<BE.Project.ReferenceClip>false</BE.Project.ReferenceClip>"}) +
           element("MasterClip", "ObjectUID", "mc",
                   {"<OriginatingProjectGuid>early</OriginatingProjectGuid>",
                    "<OriginatingProjectPath>/old.prproj</OriginatingProjectPath>",
                    "<OriginatingMasterClipID>7</OriginatingMasterClipID>", "<Name>n</Name>"});
}

std::string mergedClipProject() {
    return mediaClip("inner", "VideoClip", {}, true) + mergedSequence("m", {"inner"}, "merged");
}

TEST_F(ReplaceMediaAndFixPrProjXML, EachActionKindChangesExactlyItsLines) {
    using Edits = std::vector<std::pair<std::string, std::string>>;
    // One row per kind of action: the smallest project that shows it, the action as JSON and the
    // edits in file order. A new row needs a body in which the action has something to change, or
    // the row proves nothing.
    const struct {
        const char* name;
        std::string body;
        // Bare JSON objects, separated by commas if there are several; the loop below wraps them
        // into group "g".
        std::string actions;
        Edits edits;
    } cases[] = {
        {"soft subclip",
         sourcedClip("s", "/Media/s.mov", boundaries("100", "900", false)) +
             itemOverClips("item", {"s-clip"}),
         R"({"action": "fixSubclip", "projectItemID": "item-node", "input_file": "/Media/s.mov"})",
         {{"<StartBoundary>100</StartBoundary>", kDropped},
          {"<EndBoundary>900</EndBoundary>", kDropped},
          {"<BoundariesAreHard>false</BoundariesAreHard>", kDropped}}},
        {"hard subclip",
         sourcedClip("s", "/Media/s.mov", boundaries("0", "900", true)) + itemOverClips("item", {"s-clip"}),
         R"({"action": "fixHardSubclip", "projectItemID": "item-node", "input_file": "/Media/s.mov",
             "subclipInPointTicks": 1000, "subclipOutPointTicks": 5000})",
         {{"<StartBoundary>0</StartBoundary>", "<StartBoundary>1000</StartBoundary>"},
          {"<EndBoundary>900</EndBoundary>", "<EndBoundary>5000</EndBoundary>"}}},
        {"markers",
         markersProject(),
         R"({"action": "fixMarkers_projectItem", "itemID": "item-node", "input_file": "/Media/a.mov",
             "ticksShift": 100})",
         {{"<Marker>{\"mStartTime\":{\"ticks\":900}}</Marker>",
           "<Marker>{\"mStartTime\":{\"ticks\":800.000000}}</Marker>"}}},
        {"item keyframes",
         keyframesProject(),
         R"({"action": "fixKeyFrames_projectItem", "itemID": "item-node", "ticksShift": 500})",
         {{"<Keyframes>1000,1.,0;2000,2.,0</Keyframes>", "<Keyframes>500,1.,0;1500,2.,0</Keyframes>"}}},
        {"hold frame",
         clipItemProject({"<FrameHoldStart>0</FrameHoldStart>"}),
         R"({"action": "fixHoldFrame_trackItem", "itemID": "nti", "input_file": "/Media/shot.mov",
             "newHoldFrame": 4000})",
         {{"<FrameHoldStart>0</FrameHoldStart>", "<FrameHoldStart>4000</FrameHoldStart>"}}},
        {"track-item settings",
         clipItemProject({"<InPoint>1000</InPoint>", "<OutPoint>2000</OutPoint>"}),
         R"({"action": "setTrackItemInfos", "itemID": "nti", "setInOutPoints": true,
             "trackItemInPoint": 1000, "trackItemOutPoint": 3000})",
         {{"<OutPoint>2000</OutPoint>", "<OutPoint>3000</OutPoint>"}}},
        // Real projects name a track item by its ObjectID only.
        {"keyframes of a saved track item",
         keyframedParam("kv", "1000,1.,0;2000,2.,0") + filterComponent("vfx", {"kv"}) +
             componentChain("vchain", {"vfx"}) + mediaClip("shot", "VideoClip") +
             savedTrackItem("VideoClipTrackItem", "ti", "shot-sc", "", {ref("Components", "vchain")}),
         R"({"action": "fixKeyFrames_trackItem", "itemID": "ti", "ticksShift": 500})",
         {{"<Keyframes>1000,1.,0;2000,2.,0</Keyframes>", "<Keyframes>500,1.,0;1500,2.,0</Keyframes>"}}},
        {"hold frame of a saved track item",
         mediaClip("shot", "VideoClip", {"<FrameHoldStart>0</FrameHoldStart>"}) +
             savedTrackItem("VideoClipTrackItem", "ti", "shot-sc"),
         R"({"action": "fixHoldFrame_trackItem", "itemID": "ti", "input_file": "/Media/shot.mov",
             "newHoldFrame": 4000})",
         {{"<FrameHoldStart>0</FrameHoldStart>", "<FrameHoldStart>4000</FrameHoldStart>"}}},
        {"settings of a saved audio track item",
         mediaClip("shot", "AudioClip", {"<InPoint>1000</InPoint>", "<OutPoint>2000</OutPoint>"}) +
             savedTrackItem("AudioClipTrackItem", "ti", "shot-sc", "own-id"),
         R"({"action": "setTrackItemInfos", "itemID": "ti", "setInOutPoints": true,
             "trackItemInPoint": 500, "trackItemOutPoint": 1500})",
         {{"<InPoint>1000</InPoint>", "<InPoint>500</InPoint>"},
          {"<OutPoint>2000</OutPoint>", "<OutPoint>1500</OutPoint>"}}},
        {"track order",
         trackOrderProject(),
         R"({"action": "setSeqTrackOrder", "sequenceID": "seq", "videoTrack_fromOldIndexToNew": [1, 0]})",
         {{"<Index>0</Index>", "<Index>1</Index>"},
          {"<Index>1</Index>", "<Index>0</Index>"},
          {"<Track Index=\"0\" ObjectURef=\"v0\"/>", "<Track Index=\"0\" ObjectURef=\"v1\"/>"},
          {"<Track Index=\"1\" ObjectURef=\"v1\"/>", "<Track Index=\"1\" ObjectURef=\"v0\"/>"}}},
        {"un-merge",
         mergedClipProject(),
         R"({"action": "unMergeClips", "itemID": "merged-node"})",
         {{"<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>", kDropped},
          {"<MZ.MergedClip.AudioTimecodeBaseTrackNumber>1</MZ.MergedClip.AudioTimecodeBaseTrackNumber>",
           kDropped},
          {"<MZ.ZeroPoint>0</MZ.ZeroPoint>", kDropped}}},
        {"production reference",
         productionRefProject(),
         R"({"action": "fixProductionRef"})",
         {{"<BE.Project.ReferenceClip>true</BE.Project.ReferenceClip>", kDropped},
          {"<OriginatingProjectPath>/old.prproj</OriginatingProjectPath>", kDropped},
          {"<OriginatingMasterClipID>7</OriginatingMasterClipID>", kDropped}}},
    };
    for (const auto& c : cases) {
        // All rows fail at the same source lines, so the name is needed to tell them apart.
        SCOPED_TRACE(c.name);
        // Starts from an empty FixProject, otherwise the actions and registrations of the previous
        // rows would take part in this rewrite and in failedActions.
        fixProject = std::make_unique<FixProject>();
        readActions("{\"g\": [" + c.actions + "]}");
        const std::string xml = project(c.body);

        EXPECT_EQ(linesOf(rewrite(xml)), edited(linesOf(xml), c.edits));
        EXPECT_EQ(failedActions(), std::vector<std::string>{});
    }
}

TEST_F(ReplaceMediaAndFixPrProjXML, AnOutputThatCannotBeCreatedFailsBeforeReading) {
    readActions(R"({"global": [{"action": "removeMediaHistory"}]})");
    writeFile(dir.file("in.xml"), project(sourcedClip("a", "/Media/a.mov")));
    testing::internal::CaptureStdout();
    const QvResult result =
        replaceMediaAndFixPrProjXML(dir.file("in.xml"), dir.file("missing/out.xml"), written, fix());

    // No progress line was printed, which shows that the call gave up before it worked through the
    // input.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.messageText(), "Impossible to open out XML Stream");
    // Here the output can be created and the input is absent, so the other message is expected.
    // The capture has ended by now; this call's output is not checked.
    EXPECT_EQ(
        replaceMediaAndFixPrProjXML(dir.file("none.xml"), dir.file("out.xml"), written, fix()).messageText(),
        "Impossible to open in XML Stream");
}

TEST_F(ReplaceMediaAndFixPrProjXML, AFullDeviceIsAWriteError) {
    readActions(R"({"global": [{"action": "removeMediaHistory"}]})");
    writeFile(dir.file("in.xml"), project(sourcedClip("a", "/Media/a.mov")));
    testing::internal::CaptureStdout();
    // On Linux this device can be opened, but writing to it fails for lack of space, so the error
    // has to come from checking the writes and not from opening the file.
    const QvResult result = replaceMediaAndFixPrProjXML(dir.file("in.xml"), "/dev/full", written, fix());
    // The text is not needed, but the capture must be ended: GoogleTest allows only one at a time,
    // and a later test could not start its own.
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE(result.isError);
}

} // namespace
