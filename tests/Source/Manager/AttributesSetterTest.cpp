/*
 * Turns stored clip and frame preferences into set calls on the SDK's processing attributes and
 * checks those calls, the returned result and the log. The fixture writes a clip file that can
 * make chosen SDK calls fail or mark an attribute read-only, opens it and hands out its attributes
 * object, which the test must release. The recorder then lists the calls in order. The rule behind
 * most cases is that a refused set is harmless when the attribute is read-only and otherwise ends
 * the walk with an error.
 */
#include "Manager/AttributesSetter.h"

#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class AttributesSetterTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};
    IBlackmagicRawClip* clip = nullptr;

    // The destructor body runs before the members are destroyed, so the clip is released while the
    // SDK session still exists.
    ~AttributesSetterTest() override {
        if (clip != nullptr)
            clip->Release();
    }

    // Each call writes the file anew, drops the clip held before and keeps the new one in the
    // fixture. The caller owns the returned attributes and has to release them.
    IBlackmagicRawClipProcessingAttributes* clipAttributes(const dmtest::BrawClipFile& file) {
        BrawString path{file.write(dir.file("clip.braw"))};
        if (clip != nullptr)
            clip->Release();
        EXPECT_EQ(sdk.codec->OpenClip(&path, &clip), S_OK);
        IBlackmagicRawClipProcessingAttributes* attributes = nullptr;
        clip->CloneClipProcessingAttributes(&attributes);
        return attributes;
    }

    IBlackmagicRawFrameProcessingAttributes* frameAttributes(const dmtest::BrawClipFile& file) {
        // Just the opened clip is needed here, so the clip attributes that come with it are
        // released at once. The frame attributes are then asked from the clip and belong to the
        // caller.
        clipAttributes(file)->Release();
        IBlackmagicRawFrameProcessingAttributes* attributes = nullptr;
        clip->QueryInterface(IID_IBlackmagicRawFrameProcessingAttributes,
                             reinterpret_cast<void**>(&attributes));
        return attributes;
    }

    static std::vector<std::string> sets() { return dmtest::StandinSession::recorded("Set"); }
};

TEST_F(AttributesSetterTest, ClipAttributesAreSetInOrderAndTheToneCurveOnlyForTheCustomGamma) {
    IBlackmagicRawClipProcessingAttributes* attributes = clipAttributes(dmtest::BrawClipFile());
    // Switched on after the clip is open, so the list holds nothing but the calls made from the
    // preferences.
    sdk.recorder().enableRecording(true);
    zkClipAttributes prefs;
    prefs.gamutCompressionEnabled = true;
    EXPECT_FALSE(AttributesSetter::fillClipProcessingAttributesFromPrefs(attributes, prefs).isError);
    EXPECT_THAT(sets(),
                ElementsAre("SetClipAttribute csgn U16 4", "SetClipAttribute gamt String Blackmagic Design",
                            "SetClipAttribute gace U16 1",
                            "SetClipAttribute gama String Blackmagic Design Film",
                            "SetClipAttribute hlry U16 0", "SetClipAttribute lutm String Disabled"));

    sdk.recorder().reset();
    sdk.recorder().enableRecording(true);
    // With the custom gamma the walk has eight more calls, 14 instead of 6. They start at index 4,
    // straight after the gamma itself at index 3, and end at index 11 with the video black level.
    zkSetText(prefs.gamma, zkClipAttributes::kCustomGamma);
    prefs.gammaControls.useVideoBlackLvl = true;
    EXPECT_FALSE(AttributesSetter::fillClipProcessingAttributesFromPrefs(attributes, prefs).isError);
    EXPECT_EQ(sets().size(), 14u);
    EXPECT_EQ(sets()[4], "SetClipAttribute tcon Float32 0.5");
    EXPECT_EQ(sets()[11], "SetClipAttribute tvbl U16 1");
    attributes->Release();
}

TEST_F(AttributesSetterTest, AReadOnlyAttributeIsSkippedQuietly) {
    IBlackmagicRawClipProcessingAttributes* attributes =
        clipAttributes(dmtest::BrawClipFile().set("/clipAttributes/hlry/readOnly", "true"));
    zkClipAttributes prefs;
    // The SDK refuses the highlight recovery value, but the result must carry no error. The
    // refusal shows up in the log alone, which is why the capture takes in the info level.
    EXPECT_FALSE(AttributesSetter::fillClipProcessingAttributesFromPrefs(attributes, prefs).isError);
    EXPECT_THAT(log.messages(),
                Contains("Setting Highlight Recovery Attribute failed but normal : parameter is ReadOnly"));
    attributes->Release();
}

TEST_F(AttributesSetterTest, TheFirstWritableFailureStopsTheWalk) {
    IBlackmagicRawClipProcessingAttributes* attributes =
        clipAttributes(dmtest::BrawClipFile().fail("SetClipAttribute.gamt", -2147483640));
    sdk.recorder().enableRecording(true);
    const QvResult result =
        AttributesSetter::fillClipProcessingAttributesFromPrefs(attributes, zkClipAttributes());
    EXPECT_EQ(result.messageText(), "Setting Gamut Attribute failed : -2147483640");
    // The refused gamut call is still recorded, since it was made, but nothing after it is. In the
    // first test three or more calls follow at this point.
    EXPECT_THAT(sets(),
                ElementsAre("SetClipAttribute csgn U16 4", "SetClipAttribute gamt String Blackmagic Design"));
    attributes->Release();
}

TEST_F(AttributesSetterTest, TheGamutsReadOnlyFlagComesFromItsListWhenItHasNoRange) {
    IBlackmagicRawClipProcessingAttributes* attributes =
        clipAttributes(dmtest::BrawClipFile()
                           .set("/clipAttributes/gamt/readOnly", "true")
                           .fail("SetClipAttribute.gamt", E_FAIL));
    EXPECT_FALSE(
        AttributesSetter::fillClipProcessingAttributesFromPrefs(attributes, zkClipAttributes()).isError);
    EXPECT_THAT(log.messages(),
                Contains("Setting Gamut Attribute failed but normal : parameter is ReadOnly"));

    // Now the list query fails as well, so nothing says that the gamut is read-only and the
    // refusal counts as a real error.
    IBlackmagicRawClipProcessingAttributes* unknown =
        clipAttributes(dmtest::BrawClipFile()
                           .fail("SetClipAttribute.gamt", E_FAIL)
                           .fail("GetClipAttributeList.gamt", -2147483645));
    // The message carries the code of the failed set, E_FAIL, printed as -2147483640. The code of
    // the failed query, -2147483645, goes to the log alone.
    EXPECT_EQ(
        AttributesSetter::fillClipProcessingAttributesFromPrefs(unknown, zkClipAttributes()).messageText(),
        "Setting Gamut Attribute failed : -2147483640");
    EXPECT_THAT(log.messages(),
                Contains("Call to GetClipAttributeRange for Gamut - IsReadOnly impossible to get : "
                         "-2147483645"));
    attributes->Release();
    unknown->Release();
}

TEST_F(AttributesSetterTest, FrameAttributesUseTheirTypesAndTheIsoList) {
    // The range and list queries for ISO are both made to fail, yet the refusal is still
    // recognised as read-only and the walk goes on to the other three attributes.
    IBlackmagicRawFrameProcessingAttributes* attributes =
        frameAttributes(dmtest::BrawClipFile()
                            .set("/frameAttributes/fiso/readOnly", "true")
                            .fail("SetFrameAttribute.fiso", E_FAIL)
                            .fail("GetFrameAttributeRange.fiso", E_FAIL)
                            .fail("GetFrameAttributeList.fiso", E_FAIL));
    sdk.recorder().enableRecording(true);
    zkFrameAttributes prefs;
    // A negative tint shows that the value is passed as a signed 16-bit number, while ISO and
    // colour temperature are unsigned 32-bit.
    prefs.tint = -30;
    prefs.exposure = 1.5f;
    EXPECT_FALSE(AttributesSetter::fillFrameProcessingAttributesFromPrefs(attributes, prefs).isError);
    EXPECT_THAT(sets(), ElementsAre("SetFrameAttribute fiso U32 800", "SetFrameAttribute wbkv U32 5500",
                                    "SetFrameAttribute wbtn S16 -30", "SetFrameAttribute expo Float32 1.5"));
    EXPECT_THAT(log.messages(), Contains("Setting ISO Attribute failed but normal : parameter is ReadOnly"));
    attributes->Release();
}

TEST_F(AttributesSetterTest, WithoutAnyObjectNothingIsSet) {
    // With neither object to write to, the error comes back through this result, because
    // setAttribute is used without a return value.
    QvResult result;
    AttributesSetter::setAttribute(uint32_t{5}, brawClipAttribute::kColorScience, brawFrameAttribute::kIso,
                                   "ISO", nullptr, nullptr, result);
    EXPECT_EQ(result.messageText(), "Impossible to set Attribute for ISO !! Both processingAttr are nullptr");
    // Starts as true so that the check below proves the function writes false, and does not just
    // leave the variable alone while returning S_OK.
    bool readOnly = true;
    EXPECT_EQ(AttributesSetter::checkAttributeReadOnly(nullptr, nullptr, brawClipAttribute::kColorScience,
                                                       brawFrameAttribute::kIso, "ISO", readOnly),
              S_OK);
    EXPECT_FALSE(readOnly);
    EXPECT_THAT(log.messages(), Contains("Clip and Frame Processing Attribute are nullptr !!"));
    EXPECT_THAT(sets(), IsEmpty());
}

} // namespace
