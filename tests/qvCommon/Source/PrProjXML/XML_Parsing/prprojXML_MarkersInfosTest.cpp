/*
 * Streams marker lists and single markers into a project and checks how the two are linked. A list
 * stores weak references to marker records, which are created as placeholders and filled when the
 * marker's own element arrives. The start time is read from JSON text inside the marker and stays
 * at -1 until a valid number of ticks is found.
 */
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"

#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using dmtest::idsOf;
using dmtest::kTicksPerSecond;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::shared_ptr<ProjectInfosXML> streamMarkers(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllMarkersInfosToList}, xml);
}

TEST(MarkersInfos, RowsFollowTheTable) {
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> list;
    prprojXML::addAllMarkersInfosToList(project, list);
    ASSERT_EQ(list.size(), 2u);
    // This begin tag includes the attribute name, so a Markers element opens only if ObjectID is
    // its first attribute.
    EXPECT_EQ(list[0].beginTag, "<Markers ObjectID=");
    EXPECT_EQ(list[0].endTag, "</Markers>");
    // With its space, this tag matches neither Markers nor MarkerData.
    EXPECT_EQ(list[1].beginTag, "<Marker ");
    EXPECT_EQ(list[1].endTag, "</Marker>");
    for (const XML_TAG_PROCESSED& processor : list) {
        EXPECT_EQ(processor.idStart, "ObjectID=\"");
        EXPECT_EQ(processor.idEnd, "\" ");
        EXPECT_EQ(processor.type, 0);
    }
    EXPECT_EQ(prprojXML::getMarkersInfos(project, 1).beginTag, "<Marker ");
    try {
        prprojXML::getMarkersInfos(project, 2);
        ADD_FAILURE() << "row 2 did not throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Getting XML Infos - ID unknown");
    }
}

TEST(MarkersInfos, ListCreatesPlaceholdersThatLaterMarkersFill) {
    const std::string ticks = std::to_string(3 * kTicksPerSecond);
    // The list names 81 before 80, while the elements come as 80, then 81. Marker 80 also holds a
    // nested Marker line without an id, and the data after it must still reach record 80.
    const auto project = streamMarkers(R"(	<Markers ObjectID="65" ClassID="x" Version="4">
		<mMarkers Version="1">
			<Second ObjectRef="81"/>
			<Second ObjectRef="80"/>
			<Second ObjectRef=""/>
			<Second ObjectRef="82"/>
		</mMarkers>
	</Markers>
	<Marker ObjectID="80" ClassID="x" Version="1">
		<Marker Version="1">
		<MarkerData>{"mComment":"a","mStartTime":{"ticks":)" +
                                       ticks + R"(},"mDuration":{"ticks":0}}</MarkerData>
	</Marker>
	<Marker ObjectID="81" ClassID="x" Version="1">
		<MarkerData>{"mComment":"b"}</MarkerData>
	</Marker>
)");
    const auto markers = recordOf<MarkersXMLInfos>(project->markersInfos, "65");
    ASSERT_NE(markers, nullptr);
    EXPECT_TRUE(markers->initialised);
    EXPECT_THAT(idsOf(markers->markers), ElementsAre("81", "80", "82"));
    const auto timed = recordOf<MarkerXMLInfos>(project->markerInfos, "80");
    EXPECT_TRUE(timed->initialised);
    EXPECT_EQ(timed->mStartTimeTicks, 3 * kTicksPerSecond);
    // Filling must reuse the placeholder; a fresh record under the same id would leave the list
    // pointing elsewhere.
    EXPECT_EQ(markers->markers[1].lock(), timed);
    EXPECT_TRUE(recordOf<MarkerXMLInfos>(project->markerInfos, "81")->initialised);
    // Marker 81 was read but has no ticks, so -1 here means no start time, not an unread marker.
    EXPECT_EQ(recordOf<MarkerXMLInfos>(project->markerInfos, "81")->mStartTimeTicks, -1);
    const auto neverRead = recordOf<MarkerXMLInfos>(project->markerInfos, "82");
    EXPECT_FALSE(neverRead->initialised);
    EXPECT_EQ(neverRead->mStartTimeTicks, -1);
}

// The id is present but follows Version, so the begin tag is not found. Since the element never
// opens, its inner reference creates no marker.
TEST(MarkersInfos, MarkersWithoutObjectIDDoNotOpen) {
    const auto project = streamMarkers(R"(	<Markers Version="4" ObjectID="65" >
		<Second ObjectRef="81"/>
	</Markers>
)");
    EXPECT_THAT(project->markersInfos, IsEmpty());
    EXPECT_THAT(project->markerInfos, IsEmpty());
}

TEST(MarkersInfos, MalformedTicksKeepTheStart) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    // The first line sets 12. The quoted "34" is not a bare number, and the third value has 20
    // digits, more than 64 bits can hold. Each of these two logs an error and leaves 12 in place.
    const auto project = streamMarkers("\t<Marker ObjectID=\"9\" >\n"
                                       "\t\t{\"mStartTime\":{\"ticks\":12}}\n"
                                       "\t\t{\"mStartTime\":{\"ticks\":\"34\"}}\n"
                                       "\t\t{\"mStartTime\":{\"ticks\":99999999999999999999}}\n"
                                       "\t</Marker>\n");
    EXPECT_EQ(recordOf<MarkerXMLInfos>(project->markerInfos, "9")->mStartTimeTicks, 12);
    EXPECT_EQ(capture.messages().size(), 2u);
}

} // namespace
