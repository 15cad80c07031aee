/*
 * Checks the value type that carries clip and frame attributes: its comparison, its defaults with
 * their printed form, and the copying of text into its fixed-size fields. The flag
 * useClipAndFrameAttributes governs the first two, since attributes that are not in force are
 * neither compared nor printed beyond that flag. The comparison cases therefore start from two
 * equal objects with the flag on and change one or both sides.
 */
#include "Manager/zkAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

zkAttributes inForce() {
    zkAttributes attributes;
    attributes.useClipAndFrameAttributes = true;
    return attributes;
}

// Two edits, applied to the left and the right object, and the result expected from comparing
// them.
struct EqualityCase {
    const char* label;
    std::function<void(zkAttributes&)> changeLeft;
    std::function<void(zkAttributes&)> changeRight;
    bool equal;
};

// Equality goes by meaning, not by bytes. The tone curve counts only with the custom gamma, text
// is compared up to its terminator, and the timecode is left out. Floats follow the usual rules,
// so minus zero equals zero and a NaN makes even identical objects unequal.
TEST(zkAttributesTest, EqualityFollowsTheFlagTheCustomGammaAndTheTextTerminators) {
    const auto none = [](zkAttributes&) {};
    const EqualityCase cases[] = {
        {"both flags false, all else differs", [](zkAttributes& a) { a.useClipAndFrameAttributes = false; },
         [](zkAttributes& b) {
             b.useClipAndFrameAttributes = false;
             // With both flags off these differences do not matter. With one flag on and the other
             // off the objects are unequal, as the next case shows.
             b.frameAttributes.iso = 1;
             zkSetText(b.clipAttributes.gamma, "x");
         },
         true},
        {"one flag false", none, [](zkAttributes& b) { b.useClipAndFrameAttributes = false; }, false},
        {"film gamma, other tone curve", none,
         [](zkAttributes& b) { b.clipAttributes.gammaControls.contrast = 0.9f; }, true},
        {"custom gamma, other tone curve",
         [](zkAttributes& a) { zkSetText(a.clipAttributes.gamma, zkClipAttributes::kCustomGamma); },
         [](zkAttributes& b) {
             zkSetText(b.clipAttributes.gamma, zkClipAttributes::kCustomGamma);
             // The other side keeps the default contrast of 0.5, and under the custom gamma this
             // difference counts.
             b.clipAttributes.gammaControls.contrast = 0.9f;
         },
         false},
        {"custom gamma in other case",
         [](zkAttributes& a) { zkSetText(a.clipAttributes.gamma, "blackmagic design custom"); },
         [](zkAttributes& b) {
             // The custom gamma is recognised by its exact spelling. In lower case it is an
             // ordinary gamma name, so the differing contrast below is ignored.
             zkSetText(b.clipAttributes.gamma, "blackmagic design custom");
             b.clipAttributes.gammaControls.contrast = 0.9f;
         },
         true},
        {"bytes after the terminator", none, [](zkAttributes& b) { b.clipAttributes.lut[10] = 'z'; }, true},
        {"timecode", none, [](zkAttributes& b) { zkSetText(b.timecode, "01:00:00:00"); }, true},
        {"tint", none, [](zkAttributes& b) { b.frameAttributes.tint = -10; }, false},
        {"highlight recovery", none, [](zkAttributes& b) { b.clipAttributes.highlightRecovery = true; },
         false},
        {"not a number", [](zkAttributes& a) { a.frameAttributes.exposure = std::nanf(""); },
         [](zkAttributes& b) { b.frameAttributes.exposure = std::nanf(""); }, false},
        {"minus zero", none, [](zkAttributes& b) { b.frameAttributes.exposure = -0.0f; }, true},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.label);
        zkAttributes a = inForce();
        zkAttributes b = inForce();
        c.changeLeft(a);
        c.changeRight(b);
        EXPECT_EQ(a == b, c.equal);
    }
}

TEST(zkAttributesTest, DefaultsAndTheirTextForm) {
    const zkAttributes defaults;
    // With the flag off the text ends after the first line, whatever the other fields hold.
    EXPECT_EQ(zkAttributes::toStr(defaults), "useClipAndFrameAttributes: 0\n");
    EXPECT_STREQ(defaults.timecode, "00:00:00:00");
    EXPECT_STREQ(defaults.clipAttributes.gamut, "Blackmagic Design");
    EXPECT_EQ(defaults.clipAttributes.gammaControls.midpoint, 0.41f);
    EXPECT_EQ(zkAttributes::toStr(inForce()), "useClipAndFrameAttributes: 1\n"
                                              "--- ClipAttributes ---\n"
                                              "Color Science : Version 4\n"
                                              "Gamut : Blackmagic Design\n"
                                              "Gamut Compression Enabled : 0\n"
                                              "Highlight Recovery : 0\n"
                                              "LUT Mode : Disabled\n"
                                              "Gamma : Blackmagic Design Film\n"
                                              "GammaControls : \n"
                                              "    - Constrast : 0.500000\n"
                                              "    - Saturation : 1.000000\n"
                                              "    - Midpoint : 0.410000\n"
                                              "    - Highlights : 1.000000\n"
                                              "    - Shadows : 1.000000\n"
                                              "    - White Lvl : 1.000000\n"
                                              "    - Black Lvl : 0.000000\n"
                                              "    - BlackLvlUsed : 0\n"
                                              "\n--- FrameAttributes ---\n"
                                              "ColorTemp : 5500\n"
                                              "Tint : 10\n"
                                              "Exposure : 0.000000\n"
                                              "Iso : 800\n");
}

TEST(zkAttributesTest, LongTextsAreCutAtTheFieldSizeOnACharacterBoundary) {
    zkClipAttributes attributes;
    zkSetText(attributes.gamut, std::string(70, 'g').c_str());
    // The field has 64 bytes, one of them for the terminator, so 63 of the 70 characters remain.
    EXPECT_EQ(std::strlen(attributes.gamut), 63u);
    zkSetText(attributes.lut, "Embedded LUT mode");
    // This field takes 11 bytes and the terminator, so the text is cut in the middle of a word.
    EXPECT_STREQ(attributes.lut, "Embedded LU");
    // The last character takes two bytes in UTF-8, which makes 12 bytes in all. Cutting at 11
    // would leave half of it, so it is dropped whole and 10 characters remain.
    zkSetText(attributes.lut, "0123456789é");
    EXPECT_STREQ(attributes.lut, "0123456789");
}

} // namespace
