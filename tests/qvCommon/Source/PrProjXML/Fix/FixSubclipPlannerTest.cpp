/*
 * Checks which source ids the two subclip planners register for an action bound to a project item.
 * Each call of plan builds a fresh project, binds one action to "item", runs the planner chosen by
 * the action kind and hands back the ids registered for that action. The tests vary the action's
 * input path, since that decides which media sources match.
 */
#include "PrProjXML/Fix/FixSubclipPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "qvCommon/Source/PrProjXML/MergedClipXML.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Item "item" over a soft-bounded source "soft", a hard-bounded "hard", an unbounded "free" (all on
// /Media/same.mov) and a soft-bounded sequence source "ss" of sequence "m-seq".
std::string subclipProject() {
    // A bound of -1 stands for no bound on that side, so "soft" has just a start, "ss" just an end
    // and "free" neither.
    return sourcedClip("soft", "/Media/same.mov", boundaries("100", "-1", false)) +
           sourcedClip("hard", "/Media/same.mov", boundaries("100", "900", true)) +
           sourcedClip("free", "/Media/same.mov", boundaries("-1", "-1", false)) +
           mediaClip("inner", "VideoClip", {}, true) + mergedSequence("m", {"inner"}, "") +
           sequenceSourceElement("ss", "m-seq", boundaries("-1", "500", false)) +
           sourceClip("VideoClip", "ss-clip", "ss") +
           itemOverClips("item", {"soft-clip", "hard-clip", "free-clip", "ss-clip"});
}

// Action must be the class that belongs to kind, because the compiler cannot check the pair.
template <typename Action>
std::vector<std::string> plan(PRPROJ_ACTION_ID kind, const std::string& inputFile) {
    AnalysisFixture project(subclipProject());
    FixProject fix;
    auto action = std::make_shared<Action>();
    action->inputFile = inputFile;
    bindAction(fix, kind, project.index->clipProjectItemsInfos, "item", action);
    const QvResult result =
        kind == fixSubclip ? getSubclipToFix(project.index, fix) : getHardSubclipToFix(project.index, fix);
    EXPECT_FALSE(result.isError);
    return registeredIds(fix, kind, action);
}

TEST(FixSubclipPlanner, SoftBoundedSourcesOfTheInputPathAndEverySoftSequenceSource) {
    EXPECT_EQ(plan<SubClipFixAction>(fixSubclip, "/Media/same.mov"),
              (std::vector<std::string>{"soft-src", "ss"}));
    // The sequence source is picked whatever the input path, so it remains when no media source
    // matches.
    EXPECT_EQ(plan<SubClipFixAction>(fixSubclip, "/Media/other.mov"), std::vector<std::string>{"ss"});
}

TEST(FixSubclipPlanner, HardBoundedSourcesOfTheInputPathOnly) {
    EXPECT_EQ(plan<HardSubClipFixAction>(fixHardSubclip, "/Media/same.mov"),
              std::vector<std::string>{"hard-src"});
    EXPECT_TRUE(plan<HardSubClipFixAction>(fixHardSubclip, "/Media/other.mov").empty());
}

} // namespace
