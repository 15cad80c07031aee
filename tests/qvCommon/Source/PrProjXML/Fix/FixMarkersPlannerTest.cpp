/*
 * Checks that getMarkersToFix registers the markers behind a project item under the action bound
 * to it. The path under test runs from the item through its clips to their Markers lists and on to
 * the single markers.
 */
#include "PrProjXML/Fix/FixMarkersPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/MarkersFixAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

TEST(FixMarkersPlanner, EveryMarkerOfEveryClipIsRegisteredAClipWithoutMarkersIsSkipped) {
    // Clip "a" refers to the list "mk", which names m1 and m2, while clip "b" has no Markers
    // reference at all.
    AnalysisFixture project(
        element("Markers", "ObjectID", "mk", {ref("Second", "m1"), ref("Second", "m2")}) +
        element("Marker", "ObjectID", "m1", {"<Marker>{\"mStartTime\":{\"ticks\":100}}</Marker>"}) +
        element("Marker", "ObjectID", "m2", {"<Marker>{\"mStartTime\":{\"ticks\":900}}</Marker>"}) +
        sourcedClip("a", "/Media/a.mov", {}, {ref("Markers", "mk")}) + sourcedClip("b", "/Media/b.mov") +
        itemOverClips("item", {"a-clip", "b-clip"}));
    FixProject fix;
    const auto action = bindAction<MarkersFixAction>(fix, fixMarkers_projectItem,
                                                     project.index->clipProjectItemsInfos, "item");
    LogCapture log(QV_LOG_ERR);

    EXPECT_FALSE(getMarkersToFix(project.index, fix).isError);

    EXPECT_EQ(registeredIds(fix, fixMarkers_projectItem, action), (std::vector<std::string>{"m1", "m2"}));
    // The one message comes from clip "b". Its unset reference is logged, but the markers of "a"
    // stay registered and the result is no error.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Reference not valid ! Ref Never Set and expired"});
}

} // namespace
