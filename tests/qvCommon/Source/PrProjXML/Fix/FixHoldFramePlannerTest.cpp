/*
 * Checks how getHoldFrameToFix goes from a bound track item through its SubClip to the Clip and
 * registers that clip for the action, and what it logs when a link is missing.
 */
#include "PrProjXML/Fix/FixHoldFramePlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/HoldFrameFixAction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

TEST(FixHoldFramePlanner, TheClipBehindTheTrackItemIsRegisteredABrokenChainIsLogged) {
    // The chain of "noClip" breaks at the second link, as lost-sc exists but its clip was not
    // read. That of "noSub" already breaks at the first.
    AnalysisFixture project(mediaClip("a", "VideoClip") + trackItem("VideoClipTrackItem", "ti", "a-sc") +
                            element("SubClip", "ObjectID", "lost-sc", {ref("Clip", "never-read-clip")}) +
                            trackItem("VideoClipTrackItem", "noClip", "lost-sc") +
                            trackItem("VideoClipTrackItem", "noSub", "never-read-sc"));
    FixProject fix;
    const auto reached =
        bindAction<HoldFrameFixAction>(fix, fixHoldFrame_trackItem, project.index->clipTrackItemInfos, "ti");
    bindAction<HoldFrameFixAction>(fix, fixHoldFrame_trackItem, project.index->clipTrackItemInfos, "noClip");
    bindAction<HoldFrameFixAction>(fix, fixHoldFrame_trackItem, project.index->clipTrackItemInfos, "noSub");
    LogCapture log(QV_LOG_ERR);

    EXPECT_FALSE(getHoldFrameToFix(project.index, fix).isError);

    // Only the complete chain registers a clip; the broken ones are logged without making the call
    // fail.
    EXPECT_EQ(registeredIds(fix, fixHoldFrame_trackItem), std::vector<std::string>{"a-clip"});
    EXPECT_EQ(registeredIds(fix, fixHoldFrame_trackItem, reached), std::vector<std::string>{"a-clip"});
    std::vector<std::string> messages = log.messages();
    // The order of the messages is not part of the contract, so they are sorted before comparing.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(
        messages,
        (std::vector<std::string>{
            "Impossible to find Clip from Subclip for fixing Hold Frame ! ClipTrackItem ObjectID : noClip",
            "Impossible to find Subclip from ClipTrackItem for fixing Hold Frame ! ClipTrackItem ObjectID : "
            "noSub",
            "Reference not Initialized : never-read-clip", "Reference not Initialized : never-read-sc"}));
}

} // namespace
