/*
 * Checks how track group elements are read: frame rectangle, pixel aspect ratio, field type,
 * colour profile, and the lists of tracks and previews. A wrong number of pieces in a rectangle or
 * ratio is logged as a warning and leaves the field alone, whereas a piece that can't become an
 * integer is logged as an error and thrown, which ends the pass. Track and preview lines with a
 * bad index are logged and reading goes on. The snippets use group id 77, which groupOf looks up,
 * and messagesAt returns the captured log lines of one level for comparison.
 */
#include "PrProjXML/XML_Parsing/prprojXML_TrackGroupReader.h"

#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using dmtest::element;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

std::shared_ptr<ProjectInfosXML> readGroups(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllSequenceInfosToList}, xml);
}

std::shared_ptr<TrackGroupXMLInfos> groupOf(const std::shared_ptr<ProjectInfosXML>& project) {
    return recordOf<TrackGroupXMLInfos>(project->trackGroupsInfos, "77");
}

// Joins function and message, as in "fillTrackGroupsTag: ...", so one string checks both. Lines
// keep their logged order, which the callers compare. A LogCapture has to be set up before the
// read whose messages are wanted.
std::vector<std::string> messagesAt(const std::string& level) {
    std::vector<std::string> messages;
    for (const auto& line : dmtest::loggedLines())
        if (line.level == level)
            messages.push_back(line.function + ": " + line.message);
    return messages;
}

// Follows the nesting of a real group: tracks and frame rate inside TrackGroup, the picture
// settings after it. The reader must pick up both.
TEST(TrackGroupReader, RealGroupFields) {
    const auto project = readGroups(element(
        "VideoTrackGroup", "ObjectID", "77",
        {"<TrackGroup Version=\"1\">", "\t<Tracks Version=\"1\">",
         "\t\t<Track Index=\"0\" ObjectURef=\"1678573f\"/>",
         "\t\t<Track Index=\"1\" ObjectURef=\"2a0933c7\"/>", "\t</Tracks>",
         "\t<FrameRate>8475667200</FrameRate>", "</TrackGroup>", "<FrameRect>0,0,1280,720</FrameRect>",
         "<PixelAspectRatio>10,11</PixelAspectRatio>", "<FieldType>2</FieldType>",
         "<WorkingColorSpace>{\"colorProfileName\":\"Rec. 709\"}</WorkingColorSpace>",
         "<PreviewItem Index=\"0\" ObjectRef=\"p1\"/>"}));
    const auto group = groupOf(project);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, 1);
    EXPECT_EQ(group->frameRate, 8475667200);
    EXPECT_EQ(group->frameRect.left, 0);
    EXPECT_EQ(group->frameRect.width(), 1280);
    EXPECT_EQ(group->frameRect.height(), 720);
    // The text "10,11" fills numerator and denominator; scale is not computed from them and stays
    // 0.
    EXPECT_EQ(group->pixelAspectRatio.scale, 0.0f);
    EXPECT_EQ(group->pixelAspectRatio.numerator, 10);
    EXPECT_EQ(group->pixelAspectRatio.denominator, 11u);
    EXPECT_EQ(group->fieldType, 2);
    // The element's text is JSON, and just the value of colorProfileName is kept.
    EXPECT_EQ(group->colorProfileName, "Rec. 709");
    ASSERT_EQ(group->tracks.size(), 2u);
    EXPECT_EQ(group->tracks[0].first, 0);
    // Tracks are matched by pointer with the records in trackInfos, which exist here because the
    // group refers to them.
    EXPECT_EQ(group->tracks[0].second.lock(), recordOf<TrackXMLInfos>(project->trackInfos, "1678573f"));
    EXPECT_EQ(group->tracks[1].first, 1);
    EXPECT_EQ(group->tracks[1].second.lock()->id, "2a0933c7");
    ASSERT_EQ(group->previews.size(), 1u);
    EXPECT_EQ(group->previews[0].second.lock(),
              recordOf<PreviewsMediaSerializerXMLInfos>(project->previewsMediaSerializerInfos, "p1"));
}

// expected is in the order left, top, right, bottom. warnings lists the complete set of warnings
// for the text, so an empty list means that none may appear.
struct RectCase {
    const char* text;
    QvRect expected;
    std::vector<std::string> warnings;
};

TEST(TrackGroupReader, FrameRectTexts) {
    const std::string irregular = "fillTrackGroupsTag: Sequence FrameRect Not regular : ";
    const std::string notRect = "fillTrackGroupsTag: FrameRect on Video Track Grp is not Rect ? String is : ";
    // Pieces are read as floating point and cut towards zero: 1920.6 gives 1920, -3.9 gives -3 and
    // 1e3 gives 1000. A rectangle with a left edge of 8 or a right edge of 0 is reported as
    // irregular but still stored. Three pieces, or the fifth empty one after a trailing comma,
    // fail the count, so nothing is stored.
    const RectCase cases[] = {
        {"0,0,1920,1080", {0, 0, 1920, 1080}, {}},
        {"0,0,1920.6,1080.2", {0, 0, 1920, 1080}, {}},
        {"8,0,1920,1080", {8, 0, 1920, 1080}, {irregular + "8,0,1920,1080 - ID Tag: 77"}},
        {"0,0,0,1080", {0, 0, 0, 1080}, {irregular + "0,0,0,1080 - ID Tag: 77"}},
        {"0,0,-3.9,1e3", {0, 0, -3, 1000}, {}},
        {"0,0,1920", {}, {notRect + "0,0,1920 - ID Tag: 77"}},
        {"0,0,1920,1080,", {}, {notRect + "0,0,1920,1080, - ID Tag: 77"}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Created anew for each case, as the warnings compared below belong to one text alone.
        dmtest::LogCapture capture(QV_LOG_WARN);
        // The empty FrameRect line that follows must keep the rectangle just read and add no
        // warning.
        const auto group = groupOf(readGroups(
            element("VideoTrackGroup", "ObjectID", "77",
                    {std::string("<FrameRect>") + c.text + "</FrameRect>", "<FrameRect></FrameRect>"})));
        EXPECT_EQ(group->frameRect.left, c.expected.left);
        EXPECT_EQ(group->frameRect.top, c.expected.top);
        EXPECT_EQ(group->frameRect.right, c.expected.right);
        EXPECT_EQ(group->frameRect.bottom, c.expected.bottom);
        EXPECT_EQ(messagesAt("WARN"), c.warnings);
    }
}

// A piece that is no finite 32-bit number stops the pass with the reader's error; nothing of it is kept.
TEST(TrackGroupReader, NumbersThatCannotBeStoredThrow) {
    // logged and error differ: the log entry ends with the offending text and the group id, while
    // the exception carries the fixed message alone. The function logged is operator(), as it is
    // inside a lambda, and not fillTrackGroupsTag.
    struct Case {
        std::string line;
        std::string logged;
        std::string error;
    };
    const std::string rect = "operator(): FrameRect on Video Track Grp Impossible to parse Int : ";
    const std::string ratio = "operator(): PixelAspectRatio on Video Track Grp Impossible to parse Int : ";
    // Each text has the right number of pieces, so it passes the count and fails in conversion: a
    // letter, an empty piece, 3e9 above 2147483647, inf and nan, 1e999 beyond the range of a
    // double, and -2147483649, one below the smallest 32-bit integer.
    const Case cases[] = {
        {"<FrameRect>0,0,1920,x</FrameRect>", rect + "0,0,1920,x - ID Tag: 77",
         "ERROR - FrameRect on Video Track Grp Impossible to parse Int"},
        {"<FrameRect>0,0,,1080</FrameRect>", rect + "0,0,,1080 - ID Tag: 77",
         "ERROR - FrameRect on Video Track Grp Impossible to parse Int"},
        {"<FrameRect>0,0,3e9,1080</FrameRect>", rect + "0,0,3e9,1080 - ID Tag: 77",
         "ERROR - FrameRect on Video Track Grp Impossible to parse Int"},
        {"<FrameRect>0,0,inf,1080</FrameRect>", rect + "0,0,inf,1080 - ID Tag: 77",
         "ERROR - FrameRect on Video Track Grp Impossible to parse Int"},
        {"<FrameRect>0,0,1e999,1080</FrameRect>", rect + "0,0,1e999,1080 - ID Tag: 77",
         "ERROR - FrameRect on Video Track Grp Impossible to parse Int"},
        {"<PixelAspectRatio>1,nan</PixelAspectRatio>", ratio + "1,nan - ID Tag: 77",
         "ERROR - PixelAspectRatio on Video Track Grp Impossible to parse Int"},
        {"<PixelAspectRatio>-2147483649,1</PixelAspectRatio>", ratio + "-2147483649,1 - ID Tag: 77",
         "ERROR - PixelAspectRatio on Video Track Grp Impossible to parse Int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        dmtest::LogCapture capture(QV_LOG_ERR);
        // Project and list are built here and not through readGroups, because the exception would
        // keep that function from returning the project, whose state is checked afterwards.
        auto project = std::make_shared<ProjectInfosXML>();
        std::vector<XML_TAG_PROCESSED> list;
        prprojXML::addAllSequenceInfosToList(project, list);
        try {
            dmtest::streamXML(element("VideoTrackGroup", "ObjectID", "77", {c.line}), list);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.error);
        }
        // The record is there although the pass was broken off, as it is created before its child
        // lines are read. Good pieces ahead of the bad one are dropped too: "0,0,1920,x" leaves
        // right at 0, and "1,nan" leaves the ratio at its default of 0 over 1.
        const auto group = groupOf(project);
        EXPECT_EQ(group->frameRect.right, 0);
        EXPECT_EQ(group->pixelAspectRatio.numerator, 0);
        EXPECT_EQ(group->pixelAspectRatio.denominator, 1u);
        EXPECT_THAT(messagesAt("ERR"), ElementsAre(c.logged));
    }
}

// Good values come first and bad ones after them. Ratio 4,3 survives texts with one and three
// pieces, and field type 1 survives "odd". The colour profile behaves differently: a second
// WorkingColorSpace without colorProfileName resets it to an empty string.
// WorkingColorSpaceConfiguration is another element, so its "x" must not be taken.
TEST(TrackGroupReader, RatioFieldTypeAndColourProfileKeepTheirValueOnBadText) {
    // Capturing from warning level up also records errors, which the last check needs.
    dmtest::LogCapture capture(QV_LOG_WARN);
    const auto group = groupOf(readGroups(element(
        "AudioTrackGroup", "ObjectID", "77",
        {"<PixelAspectRatio>4,3</PixelAspectRatio>", "<PixelAspectRatio>4</PixelAspectRatio>",
         "<PixelAspectRatio>4,3,1</PixelAspectRatio>", "<FieldType>1</FieldType>",
         "<FieldType>odd</FieldType>",
         "<WorkingColorSpace>{\"colorProfileName\":\"Rec. 709\"}</WorkingColorSpace>",
         "<WorkingColorSpace>{\"workingSpaceID\":\"BT.709\"}</WorkingColorSpace>",
         "<WorkingColorSpaceConfiguration>{\"colorProfileName\":\"x\"}</WorkingColorSpaceConfiguration>"})));
    EXPECT_EQ(group->type, 2);
    EXPECT_EQ(group->pixelAspectRatio.numerator, 4);
    EXPECT_EQ(group->pixelAspectRatio.denominator, 3u);
    EXPECT_EQ(group->fieldType, 1);
    EXPECT_EQ(group->colorProfileName, "");
    const std::string notTwo =
        "fillTrackGroupsTag: PixelAspectRatio on Video Track Grp is not 2 Int ? String is : ";
    EXPECT_THAT(messagesAt("WARN"), ElementsAre(notTwo + "4 - ID Tag: 77", notTwo + "4,3,1 - ID Tag: 77"));
    // Just a part of the text is compared here, unlike the warnings above, which are matched in
    // full.
    EXPECT_THAT(messagesAt("ERR"),
                ElementsAre(testing::HasSubstr("Got Value after <FieldType> but it is not an int")));
}

// Unlike a bin's items, tracks are a plain list, so index 1 may occur twice and both entries stay
// in file order. "x" and "-" can't be converted and become -1 with an error, but the entry is
// kept. " 2z" gives 2, since a leading blank and trailing letters are tolerated. A Track with
// ObjectRef instead of ObjectURef, or a preview with an empty index, is dropped.
TEST(TrackGroupReader, TrackAndPreviewChildLines) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = readGroups(
        element("VideoTrackGroup", "ObjectID", "77",
                {"<Tracks Version=\"1\">", "<Track Index=\"1\" ObjectURef=\"a\"/>",
                 "<Track Index=\"1\" ObjectURef=\"b\"/>", "<Track Index=\"x\" ObjectURef=\"c\"/>",
                 "<Track Index=\" 2z\" ObjectURef=\"d\"/>", "<Track Index=\"3\" ObjectRef=\"e\"/>",
                 "<PreviewItem Index=\"0\" ObjectRef=\"p0\"/>", "<PreviewItem Index=\"\" ObjectRef=\"p1\"/>",
                 "<PreviewItem Index=\"-\" ObjectRef=\"p2\"/>"}));
    const auto group = groupOf(project);
    // The weak references are turned into ids so that index and target can be compared together; a
    // failure then prints readable pairs.
    std::vector<std::pair<int, std::string>> tracks;
    for (const auto& [index, track] : group->tracks)
        tracks.emplace_back(index, track.lock()->id.Str());
    EXPECT_THAT(tracks, ElementsAre(Pair(1, "a"), Pair(1, "b"), Pair(-1, "c"), Pair(2, "d")));
    std::vector<std::pair<int, std::string>> previews;
    for (const auto& [index, preview] : group->previews)
        previews.emplace_back(index, preview.lock()->id.Str());
    EXPECT_THAT(previews, ElementsAre(Pair(0, "p0"), Pair(-1, "p2")));
    // One error per bad line, in file order. The wording tells the two failures apart: "Impossible
    // to convert" goes with an entry stored as -1, "Impossible to get Value and Index" with a line
    // that stored nothing.
    EXPECT_THAT(
        messagesAt("ERR"),
        ElementsAre(
            "fillTrackGroupsTag: When getting Track index from TrackGroup - Impossible to convert index to "
            "Str. Str : x TrackGroup ID : 77",
            "fillTrackGroupsTag: Impossible to get Value and Index from Track tag in TrackGroup : 77",
            "fillTrackGroupsTag: Impossible to get Value and Index from PreviewItem List in TrackGroup : 77",
            "fillTrackGroupsTag: When getting Preview index from PreviewItemList - Impossible to convert "
            "index to Str. Str : - TrackGroup ID : 77"));
}

// A second element with the same id is read into the same record and appends to its tracks instead
// of starting over. Both lines use index 0, which again shows that equal indexes don't replace
// each other.
TEST(TrackGroupReader, ATrackGroupReadTwiceKeepsBothTrackLists) {
    const auto group = groupOf(
        readGroups(element("DataTrackGroup", "ObjectID", "77", {"<Track Index=\"0\" ObjectURef=\"a\"/>"}) +
                   element("DataTrackGroup", "ObjectID", "77", {"<Track Index=\"0\" ObjectURef=\"b\"/>"})));
    EXPECT_EQ(group->type, 3);
    EXPECT_EQ(group->tracks.size(), 2u);
    EXPECT_THAT(group->previews, IsEmpty());
}

} // namespace
