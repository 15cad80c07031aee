/*
 * Checks which component parameters getKeyFramesToFix registers for keyframe actions bound to
 * project items and track items. Each test writes a small project as XML, lets AnalysisFixture
 * index it, binds an action to a record of that index and then runs the planner. The planner's
 * work shows in FixProject, where the registered ids are read back by kind, or by kind and action,
 * and in the error messages captured during the call.
 */
#include "PrProjXML/Fix/FixKeyframesPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Item "item" with video chain "vchain" (keyframed "kv", unkeyed "flat", unreadable "odd", and a
// sub-component holding "ks") and audio chain "achain" ("ka"); track item "ti" with chain "tchain" ("kt").
std::string keyframesProject() {
    return keyframedParam("kv", "0,1.,0;10,2.,0") + keyframedParam("flat", "") + keyframedParam("odd", ";") +
           keyframedParam("ks", "5,1.,0") + keyframedParam("ka", "7,1.,0") + keyframedParam("kt", "9,1.,0") +
           filterComponent("vsub", {"ks"}) + filterComponent("vfx", {"kv", "flat", "odd"}, {"vsub"}) +
           filterComponent("afx", {"ka"}) + filterComponent("tfx", {"kt"}) +
           componentChain("vchain", {"vfx"}) + componentChain("achain", {"afx"}) +
           componentChain("tchain", {"tfx"}) + sourcedClip("a", "/Media/a.mov") +
           itemOverClips("item", {"a-clip"},
                         {ref("VideoComponentChain", "vchain"),
                          "<AudioComponentChain Index=\"0\" ObjectRef=\"achain\"/>"}) +
           element("SubClip", "ObjectID", "a-sc", {ref("Clip", "a-clip"), uref("MasterClip", "item-mc")}) +
           trackItem("VideoClipTrackItem", "ti", "a-sc", ownsChain("tchain"));
}

TEST(FixKeyframesPlanner, EachKindReachesTheKeyframedParametersOfItsOwnChains) {
    AnalysisFixture project(keyframesProject());
    FixProject fix;
    const auto onItem = bindAction<KeyframesFixAction>(fix, fixKeyFrames_projectItem,
                                                       project.index->clipProjectItemsInfos, "item");
    const auto onTrackItem =
        bindAction<KeyframesFixAction>(fix, fixKeyFrames_trackItem, project.index->clipTrackItemInfos, "ti");
    // Capturing starts after the actions are bound, so the messages compared below belong to the
    // planner call.
    LogCapture log(QV_LOG_ERR);

    EXPECT_FALSE(getKeyFramesToFix(project.index, fix).isError);

    // Two parameters of the item's video chain drop out for lack of readable keyframes, "flat" and
    // "odd". "ks" has a valid keyframe but hangs on the sub-component "vsub", which the walk over
    // the chain does not enter. "kt" belongs to the track item's own chain and must not leak into
    // the item's list.
    EXPECT_EQ(registeredIds(fix, fixKeyFrames_projectItem, onItem), (std::vector<std::string>{"ka", "kv"}));
    EXPECT_EQ(registeredIds(fix, fixKeyFrames_trackItem, onTrackItem), std::vector<std::string>{"kt"});
    // Both "flat" and "odd" are left out, yet one message is expected: a parameter without usable
    // keyframes does not make the plan an error.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Keyframes are empty, weird !"});
}

TEST(FixKeyframesPlanner, AnItemWithoutReadMasterClipRegistersNothing) {
    // The body holds no MasterClip element for "never-read-mc", so the item's reference has no
    // record behind it. The planner must log this and go on without registering an id.
    AnalysisFixture project(clipProjectItem("dangling", "node", "never-read-mc"));
    FixProject fix;
    bindAction<KeyframesFixAction>(fix, fixKeyFrames_projectItem, project.index->clipProjectItemsInfos,
                                   "dangling");
    LogCapture log(QV_LOG_ERR);

    getKeyFramesToFix(project.index, fix);

    EXPECT_TRUE(registeredIds(fix, fixKeyFrames_projectItem).empty());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Reference not Initialized : never-read-mc"});
}

} // namespace
