/*
 * Checks which element ids the track order planner registers for a requested order, and that an
 * unusable order is refused. Each test goes through plan, which builds the two-group project,
 * binds an action to sequence "seq" and runs getSeqTrackOrderToFix; the ids are then read back
 * from the FixProject with registeredIds. No XML is rewritten here, so a planned action must still
 * be marked unsuccessful.
 */
#include "PrProjXML/Fix/FixTrackOrderPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Sequence "seq": video group "vg" with tracks v0, v1; audio group "ag" with tracks a0, a1, a2.
std::string twoGroupProject() {
    return track("VideoClipTrack", "v0", {}) + track("VideoClipTrack", "v1", {}) +
           track("AudioClipTrack", "a0", {}) + track("AudioClipTrack", "a1", {}) +
           track("AudioClipTrack", "a2", {}) + trackGroup("VideoTrackGroup", "vg", {"v0", "v1"}) +
           trackGroup("AudioTrackGroup", "ag", {"a0", "a1", "a2"}) + sequence("seq", "S", {"vg", "ag"});
}

struct PlannedOrder {
    FixProject fix;
    std::shared_ptr<SetSeqTrackOrderAction> action;
};

void plan(PlannedOrder& planned, const std::vector<int>& video, const std::vector<int>& audio) {
    // The fixture is gone once plan returns, so the tests look only at the registered ids and at
    // the action, which PlannedOrder keeps.
    AnalysisFixture project(twoGroupProject());
    auto action = std::make_shared<SetSeqTrackOrderAction>();
    action->videoTrackFromOldIndexToNew = video;
    action->audioTrackFromOldIndexToNew = audio;
    planned.action = bindAction(planned.fix, setSeqTrackOrder, project.index->sequencesInfos, "seq", action);
    EXPECT_FALSE(getSeqTrackOrderToFix(project.index, planned.fix).isError);
}

TEST(FixTrackOrderPlanner, RegistersTheGroupsOfEachGivenOrderWithTheirTracks) {
    PlannedOrder videoOnly;
    plan(videoOnly, {1, 0}, {});
    EXPECT_EQ(registeredIds(videoOnly.fix, setSeqTrackOrder, videoOnly.action),
              (std::vector<std::string>{"v0", "v1", "vg"}));

    PlannedOrder both;
    plan(both, {1, 0}, {2, 0, 1});
    EXPECT_EQ(registeredIds(both.fix, setSeqTrackOrder, both.action),
              (std::vector<std::string>{"a0", "a1", "a2", "ag", "v0", "v1", "vg"}));
    EXPECT_FALSE(both.action->success);

    PlannedOrder none;
    plan(none, {}, {});
    EXPECT_TRUE(registeredIds(none.fix, setSeqTrackOrder).empty());
}

TEST(FixTrackOrderPlanner, AnOrderThatIsNotAPermutationLeavesItsGroupAlone) {
    // The audio group has three tracks, so these orders are in turn too short, too long, repeating
    // 0, reaching index 3 and holding a negative index.
    for (const std::vector<int>& badAudio :
         std::vector<std::vector<int>>{{0, 1}, {0, 1, 2, 3}, {0, 0, 1}, {1, 2, 3}, {-1, 0, 1}}) {
        LogCapture log(QV_LOG_ERR);
        PlannedOrder planned;
        plan(planned, {1, 0}, badAudio);
        // Each group is judged alone: the refused audio order must not cost the valid video order
        // its registrations.
        EXPECT_EQ(registeredIds(planned.fix, setSeqTrackOrder), (std::vector<std::string>{"v0", "v1", "vg"}));
        EXPECT_FALSE(planned.action->success);
        EXPECT_EQ(
            log.messages(),
            std::vector<std::string>{
                "Track order is not a permutation of the track indices, track group left as it is : ag"});
    }
}

} // namespace
