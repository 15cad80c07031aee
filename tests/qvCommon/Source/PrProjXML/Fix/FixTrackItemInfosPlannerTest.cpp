/*
 * Checks how the planner turns track item settings into work for the rewrite: it registers the
 * clip behind the track item, and when the in point moves it also plans a keyframe shift for the
 * keyframed parameters of the item's filters. Each test builds a small project, binds an action
 * through Planned, calls run and then inspects the ids and shifts stored in the FixProject.
 * Keyframe actions may be put into idToAction before run, as the planner adds to those it finds
 * there instead of making new ones.
 */
#include "PrProjXML/Fix/FixTrackItemInfosPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Track item "ti" on clip "shot-clip" (in 1000, out 2000) whose chain holds "fx" (keyframed "k1",
// unkeyed "flat") with sub-component "sub" (keyframed "k2").
std::string trackItemProject(const std::vector<std::string>& extraClipLines = {},
                             const std::string& subOfSub = "") {
    // The in point of 1000 is the base for the shifts expected below; extra lines follow the two
    // points inside the clip.
    std::vector<std::string> clipLines = {"<InPoint>1000</InPoint>", "<OutPoint>2000</OutPoint>"};
    clipLines.insert(clipLines.end(), extraClipLines.begin(), extraClipLines.end());
    std::string deeper;
    std::vector<std::string> subComponents;
    // A non-empty subOfSub adds a third filter level below "sub". The component itself is written
    // out too, so the reference to it can be resolved.
    if (!subOfSub.empty()) {
        deeper = filterComponent(subOfSub, {});
        subComponents.push_back(subOfSub);
    }
    return keyframedParam("k1", "0,1.,0;500,2.,0") + keyframedParam("flat", "") +
           keyframedParam("k2", "250,1.,0") + deeper + filterComponent("sub", {"k2"}, subComponents) +
           filterComponent("fx", {"k1", "flat"}, {"sub"}) + componentChain("chain", {"fx"}) +
           mediaClip("shot", "VideoClip", clipLines) +
           trackItem("VideoClipTrackItem", "ti", "shot-sc", ownsChain("chain"));
}

struct Planned {
    explicit Planned(const std::string& xml) : project(xml) {}

    // The action's itemID "nti" differs on purpose from the track item id "ti" it is bound to, so
    // a test can tell which of the two is copied into the keyframe actions.
    std::shared_ptr<SetTrackItemInfosAction> bind(std::shared_ptr<SetTrackItemInfosAction> action) {
        action->itemID = "nti";
        return bindAction(fix, setTrackItemInfos, project.index->clipTrackItemInfos, "ti", action);
    }

    // Checks for an error result, but lets an exception through to the caller.
    void run() { EXPECT_FALSE(getTrackItemInfosToSet(project.index, fix).isError); }

    // at() throws if no shift was planned for the parameter. The cast is unchecked and relies on
    // this kind holding KeyframesFixAction objects.
    double shiftOf(const std::string& paramId) const {
        return static_cast<const KeyframesFixAction&>(
                   *fix.idToAction.at(fixKeyFrames_trackItem).at(qvUtf8String(paramId)))
            .ticksShift;
    }

    // Holds the keyframe actions the planner made itself; those a test places straight into
    // idToAction do not appear here.
    const PrProjActionList& keyframeList() const {
        return *fix.groupKeyToActions.at("g")->at(fixKeyFrames_trackItem);
    }

    AnalysisFixture project;
    FixProject fix;
};

std::shared_ptr<SetTrackItemInfosAction> inOut(int64_t in, int64_t out) {
    auto action = std::make_shared<SetTrackItemInfosAction>();
    action->setInOutPoints = true;
    action->trackItemInPoint = in;
    action->trackItemOutPoint = out;
    return action;
}

TEST(FixTrackItemInfosPlanner, AMovedInPointRegistersTheClipAndShiftsEveryKeyframedParameter) {
    Planned planned(trackItemProject());
    const auto action = planned.bind(inOut(400, 2000));

    planned.run();

    EXPECT_EQ(registeredIds(planned.fix, setTrackItemInfos, action), std::vector<std::string>{"shot-clip"});
    EXPECT_EQ(registeredIds(planned.fix, fixKeyFrames_trackItem), (std::vector<std::string>{"k1", "k2"}));
    // The shift is the old in point minus the new one, 1000 - 400 = 600, and is the same for a
    // parameter of the filter and one of its sub-component. "flat" has no keyframes and gets no
    // action.
    EXPECT_DOUBLE_EQ(planned.shiftOf("k1"), 600.0);
    EXPECT_DOUBLE_EQ(planned.shiftOf("k2"), 600.0);
    ASSERT_EQ(planned.keyframeList().size(), 2u);
    for (const auto& made : planned.keyframeList()) {
        EXPECT_EQ(made->itemID, "nti");
        EXPECT_FALSE(made->success);
    }
    // Planning just registers the work, so the flag stays false until the change has been made.
    EXPECT_FALSE(action->success);
}

TEST(FixTrackItemInfosPlanner, ABackwardClipShiftsTheOtherWayAndAnExistingShiftIsAddedTo) {
    Planned planned(trackItemProject({"<PlayBackwards>true</PlayBackwards>"}));
    auto existing = std::make_shared<KeyframesFixAction>();
    existing->ticksShift = 100.0;
    planned.fix.idToAction[fixKeyFrames_trackItem]["k1"] = existing;
    planned.bind(inOut(400, 2000));

    planned.run();

    // Played backwards, the move counts as 400 - 1000 = -600. Added to the 100 already there it
    // gives -500, while k2 starts from nothing. The list has one entry because just k2 needed a
    // new action.
    EXPECT_DOUBLE_EQ(existing->ticksShift, -500.0);
    EXPECT_DOUBLE_EQ(planned.shiftOf("k2"), -600.0);
    EXPECT_EQ(planned.keyframeList().size(), 1u);
}

// One keyframe action of the fix-action file covers every keyframed parameter of its item: the moved in
// point adds to it once, not once per parameter.
TEST(FixTrackItemInfosPlanner, AKeyframeActionCoveringSeveralParametersTakesTheMoveOnce) {
    Planned planned(trackItemProject());
    auto asked = std::make_shared<KeyframesFixAction>();
    asked->ticksShift = 100.0;
    planned.fix.idToAction[fixKeyFrames_trackItem]["k1"] = asked;
    planned.fix.idToAction[fixKeyFrames_trackItem]["k2"] = asked;
    planned.bind(inOut(400, 2000));

    planned.run();

    // 100 + 600 = 700; adding the move for k1 and again for k2 would give 1300.
    EXPECT_DOUBLE_EQ(asked->ticksShift, 700.0);
    EXPECT_TRUE(planned.keyframeList().empty());
}

TEST(FixTrackItemInfosPlanner, SettingsThatChangeNothingSucceedAtOnceOthersRegisterTheClip) {
    struct Case {
        std::vector<std::string> clipLines;
        bool setInOut;
        bool adjustment;
        std::string gain;
        bool registered;
    };
    // The bound points equal the clip's 1000 and 2000, so the first case has nothing to do, nor
    // has the second, whose layer is already set. The third clip lacks the layer line. The last is
    // registered for its gain even though the clip already holds 1.5.
    const std::vector<Case> cases = {
        {{}, true, false, "", false},
        {{"<AdjustmentLayer>true</AdjustmentLayer>"}, false, true, "", false},
        {{}, false, true, "", true},
        {{"<Gain>1.5</Gain>"}, true, false, "1.5", true},
    };
    for (const Case& c : cases) {
        Planned planned(trackItemProject(c.clipLines));
        const auto action = planned.bind(inOut(1000, 2000));
        // Overwrites the flag set by inOut, so that each case switches on just its own settings.
        action->setInOutPoints = c.setInOut;
        action->setAdjustmentLayer = c.adjustment;
        action->audioGain = c.gain;

        planned.run();

        EXPECT_EQ(registeredIds(planned.fix, setTrackItemInfos),
                  c.registered ? std::vector<std::string>{"shot-clip"} : std::vector<std::string>{});
        EXPECT_EQ(action->success, !c.registered);
        // The in point does not move in these cases, so no keyframe may be shifted.
        EXPECT_TRUE(registeredIds(planned.fix, fixKeyFrames_trackItem).empty());
    }
}

TEST(FixTrackItemInfosPlanner, ASubComponentWithSubComponentsEndsPlanningAfterTheShifts) {
    Planned planned(trackItemProject({}, "deep"));
    planned.bind(inOut(400, 2000));
    LogCapture log(QV_LOG_ERR);

    EXPECT_THROW(planned.run(), std::runtime_error);

    // The exception does not undo what was planned before it: both shifts are already registered
    // when it is thrown. The message names the outer filter "fx", not "sub" or "deep".
    EXPECT_EQ(registeredIds(planned.fix, fixKeyFrames_trackItem), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"We don't support SubComponents of filter subComponent ! fx"});
}

TEST(FixTrackItemInfosPlanner, AnUnreachableClipRegistersNothing) {
    // The project holds just the track item, so its reference leads nowhere. That is logged and
    // the item skipped, while run still expects a result without error.
    Planned planned(trackItem("VideoClipTrackItem", "ti", "never-read-sc"));
    const auto action = planned.bind(inOut(400, 2000));
    LogCapture log(QV_LOG_ERR);

    planned.run();

    EXPECT_TRUE(registeredIds(planned.fix, setTrackItemInfos).empty());
    EXPECT_FALSE(action->success);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Reference not Initialized : never-read-sc"});
}

} // namespace
