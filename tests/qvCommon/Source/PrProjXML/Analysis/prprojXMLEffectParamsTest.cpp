/*
 * Feeds hand-written keyframe strings to the readers for double, int, bool and point effect
 * parameters and checks the return value, the target and the log. A string holds comma-separated
 * fields with the value in the second one, and keyframes in a list are separated by semicolons.
 * Each target starts with a marker value, so a reader that fails but still writes to it is caught.
 * The log tests count exact lines, because different failures are reported differently.
 */
#include "PrProjXML/Analysis/prprojXMLEffectParams.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::shared_ptr<ComponentParamXMLInfos> param(const char* keyframes, const char* startKeyframe) {
    auto p = std::make_shared<ComponentParamXMLInfos>();
    p->Name = "Position";
    p->Keyframes = keyframes;
    p->StartKeyframe = startKeyframe;
    return p;
}

// A single keyframe means a constant value, so it wins over the start keyframe, with or without a
// closing semicolon. From two keyframes on, the value comes from the start keyframe and
// hasKeyframes is set. That flag is set even if the start keyframe is empty and no value is found.
TEST(prprojXMLEffectParams, DoubleReaderPicksSingleKeyframeElseStartKeyframe) {
    struct Case {
        const char* keyframes;
        const char* startKeyframe;
        bool found;
        double value;
        bool hasKeyframes;
    } cases[] = {
        {"", "0,75.5,0", true, 75.5, false},
        {"100,50,0;", "0,75,0", true, 50, false},
        {"100,50,0", "0,75,0", true, 50, false},
        {"100,50,0;200,60,0;", "0,75,0", true, 75, true},
        {"100,50,0;200,60,0;", "", false, -1, true},
        {"", "0", false, -1, false},
        {"", "", false, -1, false},
        {"", "-91445760000000000,0.5,0,0,0,0,0,0", true, 0.5, false},
        {"", "0, 12.5xyz", true, 12.5, false},
        {"", "0,1e2", true, 100, false},
        {"", "0,abc,0", false, -1, false},
        {"", "0,,0", false, -1, false},
        {"", "0,1e999", false, -1, false},
        {"", "0,nan", false, -1, false},
        {"", "0,inf", false, -1, false},
    };
    // Number parsing skips leading blanks and ignores trailing text, so " 12.5xyz" gives 12.5. An
    // empty field, plain text, nan, inf and the overflowing 1e999 all count as no value, and the
    // target keeps its -1.
    for (const Case& c : cases) {
        EffectParamInfos<double> target{false, -1};
        EXPECT_EQ(prprojXMLTools::fillDoubleEffectParamInfosFromComponentParam(
                      "Motion", param(c.keyframes, c.startKeyframe), target),
                  c.found)
            << c.keyframes << " | " << c.startKeyframe;
        EXPECT_EQ(target.value, c.value) << c.keyframes << " | " << c.startKeyframe;
        EXPECT_EQ(target.hasKeyframes, c.hasKeyframes) << c.keyframes << " | " << c.startKeyframe;
    }
}

// Reading stops at the first character that is not part of the integer, so 12.7 gives 12 without
// rounding. Two signs or a lone sign are no number. 2147483647 is accepted as the largest 32-bit
// value, while 99999999999 is refused instead of being wrapped or clamped.
TEST(prprojXMLEffectParams, IntReaderReadsLeadingInteger) {
    struct Case {
        const char* startKeyframe;
        bool found;
        int value;
    } cases[] = {
        {"0,12.7", true, 12},         {"0,-3,0", true, -3}, {"0, +4", true, 4},
        {"0,7abc", true, 7},          {"0,x", false, 99},   {"0,+-4", false, 99},
        {"0,99999999999", false, 99}, {"0,-", false, 99},   {"0,2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        EffectParamInfos<int> target{false, 99};
        EXPECT_EQ(prprojXMLTools::fillIntEffectParamInfosFromComponentParam(
                      "Opacity", param("", c.startKeyframe), target),
                  c.found)
            << c.startKeyframe;
        EXPECT_EQ(target.value, c.value) << c.startKeyframe;
    }
}

// Text other than the exact lowercase word reads as false and still counts as found, so the return
// value does not tell "false" from "1".
TEST(prprojXMLEffectParams, BoolReaderAcceptsOnlyExactTrue) {
    struct Case {
        const char* startKeyframe;
        bool value;
    } cases[] = {{"0,true", true}, {"0,TRUE", false}, {"0,1", false}, {"0,false", false}};
    for (const Case& c : cases) {
        // Starts from the opposite of the expected value, so the check passes only if the reader
        // really wrote to the target.
        EffectParamInfos<bool> target{false, !c.value};
        EXPECT_TRUE(prprojXMLTools::fillBoolEffectParamInfosFromComponentParam(
            "Motion", param("", c.startKeyframe), target))
            << c.startKeyframe;
        EXPECT_EQ(target.value, c.value) << c.startKeyframe;
    }
}

// The two numbers are separated by a colon, and further numbers are ignored. Both must be readable
// before anything is stored: "1:" has a valid first half, yet the target stays at {-1, -1}.
TEST(prprojXMLEffectParams, PointReaderNeedsTwoNumbers) {
    struct Case {
        const char* startKeyframe;
        bool found;
        std::pair<double, double> value;
    } cases[] = {
        {"0,0.5:0.25", true, {0.5, 0.25}}, {"0,0.5:0.25:9,0", true, {0.5, 0.25}},
        {"0,0.5", false, {-1, -1}},        {"0,a:1", false, {-1, -1}},
        {"0,1:", false, {-1, -1}},
    };
    for (const Case& c : cases) {
        EffectParamInfos<std::pair<double, double>> target{false, {-1, -1}};
        EXPECT_EQ(prprojXMLTools::fillPointEffectParamInfosFromComponentParam(
                      "Motion", param("", c.startKeyframe), target),
                  c.found)
            << c.startKeyframe;
        EXPECT_EQ(target.value, c.value) << c.startKeyframe;
    }
}

// A field that is absent is logged with the effect, the parameter and the raw string. A point
// value without a colon is refused silently, so callers cannot count on a log line for every false
// result.
TEST(prprojXMLEffectParams, MissingValueLogsFourLinesAndPointWithoutColonLogsNothing) {
    {
        dmtest::LogCapture capture(QV_LOG_ERR);
        EffectParamInfos<double> target{false, 3};
        EXPECT_FALSE(
            prprojXMLTools::fillDoubleEffectParamInfosFromComponentParam("Motion", param("", "0"), target));
        EXPECT_THAT(capture.messages(),
                    ElementsAre("Impossible to get Effect Value : ", "    - Effect Name : Motion",
                                "    - Param Name : Position", "    - Effect Value Str : 0"));
    }
    {
        // A fresh capture in its own scope keeps the four lines from the first block out of this
        // check.
        dmtest::LogCapture capture(QV_LOG_ERR);
        EffectParamInfos<std::pair<double, double>> target;
        EXPECT_FALSE(prprojXMLTools::fillPointEffectParamInfosFromComponentParam("Motion", param("", "0,0.5"),
                                                                                 target));
        EXPECT_THAT(capture.messages(), IsEmpty());
    }
}

TEST(prprojXMLEffectParams, NonNumericValueIsLoggedAndNullParameterIsNoValue) {
    // One capture spans both calls, so the messages add up.
    dmtest::LogCapture capture(QV_LOG_ERR);
    EffectParamInfos<double> target{false, 3};
    EXPECT_FALSE(
        prprojXMLTools::fillDoubleEffectParamInfosFromComponentParam("Opacity", param("", "0,abc"), target));
    EXPECT_THAT(capture.messages(),
                ElementsAre("Effect Value is not a number : abc", "    - Effect Name : Opacity"));

    EXPECT_FALSE(prprojXMLTools::fillDoubleEffectParamInfosFromComponentParam("Opacity", nullptr, target));
    EXPECT_EQ(target.value, 3);
    // Two lines came from the text value, so the null parameter must have added four. It also left
    // the target at 3.
    EXPECT_EQ(capture.messages().size(), 6u);
}

} // namespace
