/*
 * Builds a small project in XML with one clip that carries six effects, runs the analysis on it
 * and checks which effect parameters end up in the track item. The same project is analysed with
 * and without the option that asks for all values. Without it the values keep their defaults,
 * while the effect list and the keyframe flags are still filled.
 */
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <gtest/gtest.h>

using namespace dmtest;

namespace {

// The start text holds the value in its second comma-separated place: "0,10.,0" reads as 10, and
// "0.25:0.75" there is a point. An empty start stands for a value that cannot be read.
std::string param(const std::string& id, const std::string& parameterID, const std::string& start,
                  const std::string& keyframes = "") {
    std::vector<std::string> lines = {"<ParameterID>" + parameterID + "</ParameterID>",
                                      "<StartKeyframe>" + start + "</StartKeyframe>"};
    // Without keyframes the element is left out altogether instead of being written empty.
    if (!keyframes.empty())
        lines.push_back("<Keyframes>" + keyframes + "</Keyframes>");
    return element("VideoComponentParam", "ObjectID", id, lines);
}

// An effect can be named in two places. The volume effects leave the first name empty, so their
// match name has to come from FilterMatchName.
std::string component(const std::string& id, const std::string& matchName, const std::string& filterMatchName,
                      const std::vector<std::string>& params) {
    std::vector<std::string> lines = {"<Component Version=\"7\">", "<Params Version=\"1\">"};
    for (size_t i = 0; i < params.size(); ++i)
        lines.push_back(indexed("Param", static_cast<int>(i), "ObjectRef", params[i]));
    lines.insert(lines.end(), {"</Params>", "<DisplayName>" + id + "</DisplayName>",
                               "<MatchName>" + matchName + "</MatchName>", "</Component>",
                               "<FilterMatchName>" + filterMatchName + "</FilterMatchName>"});
    return element("VideoFilterComponent", "ObjectID", id, lines);
}

// The order in the chain fixes the indices used below: motion is effect 0, opacity 1, and the four
// volumes 2 to 5. Both "volOff" and "volDefault" share the parameter b0, whose value false means
// not muted.
std::string effectsProject() {
    return param("m1", "1", "0,0.25:0.75,0") + param("m4", "4", "0,false,0") +
           param("m5", "5", "0,10.,0", "0,10.,0;254016000000,20.,0;") + param("o1", "1", "0,40.,0") +
           param("o2", "2", "0,99.,0") + param("o3", "3", "0,3,0") + param("b0", "1", "0,false,0") +
           param("l0", "2", "0,0.5,0") + param("bm", "1", "0,true,0") + param("lm", "2", "0,0.9,0") +
           param("ld", "2", "") + component("motion", "AE.ADBE Motion", "", {"m1", "m4", "m5"}) +
           component("opacity", "AE.ADBE Opacity", "", {"o1", "o2", "o3"}) +
           component("volOff", "", "Internal Volume Stereo", {"b0", "l0"}) +
           component("volMuted", "", "Internal Volume Stereo", {"bm", "lm"}) +
           component("volDefault", "", "Internal Volume Mono", {"b0", "ld"}) +
           component("volShort", "", "Internal Volume Mono", {"b0"}) +
           componentChain("chain", {"motion", "opacity", "volOff", "volMuted", "volDefault", "volShort"}) +
           mediaClip("shot", "VideoClip") +
           trackItem("VideoClipTrackItem", "i1", "shot-sc", ownsChain("chain")) +
           track("VideoClipTrack", "tv", {"i1"}) + trackGroup("VideoTrackGroup", "gv", {"tv"}) +
           sequence("seq", "S", {"gv"});
}

TEST(EffectValuesTest, ReadsMotionOpacityAndVolumeWhenAsked) {
    AnalysisFixture project(effectsProject());
    // Has to be set before build, which reads it.
    project.infos.options.qvWarpAllInfos = true;
    project.build("seq");
    const auto item = project.item("i1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->position.value, std::make_pair(0.25, 0.75));
    EXPECT_FALSE(item->uniformScale.value);
    // The motion effect has no scale parameter, so the default stays.
    EXPECT_EQ(item->scaleHeight.value, 100.0);
    EXPECT_TRUE(item->rotation.hasKeyframes);
    // The value comes from the start keyframe, 10, not from the later keyframe with 20.
    EXPECT_EQ(item->rotation.value, 10.0);
    EXPECT_EQ(item->anchorPoint.value, std::make_pair(0.5, 0.5));
    // Parameters are told apart by their ParameterID: 1 gives the opacity 40 and 3 the blend mode,
    // while the 99 under id 2 must not appear as opacity.
    EXPECT_EQ(item->opacity.value, 40.0);
    EXPECT_EQ(item->blendMode.value, 3);
    // A muted volume and one without a level entry add nothing; an unreadable level adds the default.
    ASSERT_EQ(item->volume.size(), 2u);
    // The first entry comes from "volOff" and the second from "volDefault"; "volMuted" and
    // "volShort" are the two passed over.
    EXPECT_EQ(item->volume[0].value, 0.5);
    EXPECT_EQ(item->volume[1].value, 0.177827939391);
    ASSERT_EQ(item->effects.size(), 6u);
    EXPECT_EQ(item->effects[2].matchName, "Internal Volume Stereo");
    EXPECT_TRUE(item->effects[0].hasKeyFrames);
    EXPECT_FALSE(item->effects[1].hasKeyFrames);
    // One effect with keyframes, here motion, is enough to set the flag of the whole item.
    EXPECT_TRUE(item->hasKeyFrames);
}

TEST(EffectValuesTest, WithoutTheOptionOnlyEffectsAndKeyframesAreCollected) {
    AnalysisFixture project(effectsProject());
    project.build("seq");
    const auto item = project.item("i1");
    EXPECT_EQ(item->position.value, std::make_pair(0.5, 0.5));
    EXPECT_EQ(item->opacity.value, 100.0);
    EXPECT_TRUE(item->volume.empty());
    EXPECT_EQ(item->effects.size(), 6u);
    EXPECT_TRUE(item->hasKeyFrames);
}

} // namespace
