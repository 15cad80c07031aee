#include "Manager/Clip.h"

#include "Manager/zkSettingsInitData.h"
#include "support/TempDir.h"
#include "support/braw/BrawClipFile.h"
#include "support/braw/StandinSession.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using Pair = std::pair<qvUtf8String, qvUtf8String>;

class Clip_MetadataTest : public testing::Test {
protected:
    dmtest::StandinSession sdk;
    dmtest::TempDir dir;
    dmtest::LogCapture log{QV_LOG_INFO};

    std::shared_ptr<qvBRAW_Clip> open(const dmtest::BrawClipFile& file) {
        return sdk.openClip(file, dir.file("clip.braw"));
    }

    // The clip metadata of a clip whose list is the given JSON array.
    qvBRAW_Metadata metadataOf(const std::string& entries) {
        auto clip = open(dmtest::BrawClipFile().set("/metadata", entries));
        qvBRAW_Metadata metadata;
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(clip->getClipMetadata(metadata), 0);
        return metadata;
    }

    // The value is inserted as raw JSON, so a string must bring its own quotes while numbers and
    // arrays go in plain. For example, entry("flag", "u16", "1") gives
    // {"key":"flag","type":"u16","value":1}.
    static std::string entry(const std::string& key, const std::string& type, const std::string& value) {
        return R"({"key":")" + key + R"(","type":")" + type + R"(","value":)" + value + "}";
    }
};

TEST_F(Clip_MetadataTest, TheClipMetadataReplacesTheListWithTextPairsInOrder) {
    auto clip = open(dmtest::BrawClipFile());
    // The old pair must be gone afterwards: this getter replaces the list, whereas
    // getAudioMetadata appends to it.
    qvBRAW_Metadata metadata = {{"old", "pair"}};
    ASSERT_EQ(clip->getClipMetadata(metadata), 0);
    EXPECT_THAT(metadata,
                ElementsAre(Pair{"camera_type", "Stand-in Cinema Camera 6K"}, Pair{"reel_name", "A001"},
                            Pair{"good_take", "true"}, Pair{"braw_compression_ratio", "5:1"},
                            Pair{"crop_origin", "0, 0"}, Pair{"sensor_area_captured", "23.976, 12.5, 1"},
                            Pair{"white_balance_tint", "-12"}, Pair{"white_balance_kelvin", "5600"},
                            Pair{"exposure", "0.500000"}));
    EXPECT_THAT(log.messages(), Contains("    - Metadata Found : reel_name : A001"));
}

struct ValueCase {
    const char* label;
    std::string type;
    std::string value;
    const char* text; // "" when no pair is kept
};

// The cases sit on both sides of each limit: 100 bytes of string and 25 array elements are still
// shown, one more gives "Too big to display". An empty text drops the pair altogether.
TEST_F(Clip_MetadataTest, ValuesBecomeTextByTheirType) {
    const std::string hundred(100, 'x');
    // The closing bracket is left off on purpose, so that the 25-element case can add "]" and the
    // 26-element case ",25]". The numbers run from 0 to 24.
    std::string array25 = "[0";
    for (int i = 1; i < 25; ++i)
        array25 += "," + std::to_string(i);
    // Some texts show how the types differ. A single float gets six decimals, a lone u8 is
    // "Unknown" although u8 arrays are readable, and three elements of an unknown type turn into
    // three empty texts joined by commas. The first case points into the string declared above,
    // which must therefore outlive this table.
    const ValueCase cases[] = {
        {"string of 100 bytes", "string", "\"" + hundred + "\"", hundred.c_str()},
        {"string of 101 bytes", "string", "\"" + hundred + "y\"", "Too big to display"},
        {"empty string", "string", "\"\"", ""},
        {"s32", "s32", "-70000", "-70000"},
        {"u16", "u16", "65535", "65535"},
        {"float", "float", "23.976", "23.976000"},
        {"u8 scalar", "u8", "7", "Unknown"},
        {"unknown type", "other", "3", "Unknown"},
        {"25 elements", "u8[]", array25 + "]",
         "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, "
         "20, 21, 22, 23, 24"},
        {"26 elements", "u8[]", array25 + ",25]", "Too big to display"},
        {"empty array", "u16[]", "[]", ""},
        {"array of an unknown type", "other[]", "[1,2,3]", ", , "},
        {"signed array", "s16[]", "[-1,2]", "-1, 2"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        const qvBRAW_Metadata metadata = metadataOf("[" + entry("k", c.type, c.value) + "]");
        if (*c.text == '\0') {
            EXPECT_TRUE(metadata.empty());
        } else {
            ASSERT_EQ(metadata.size(), 1u);
            EXPECT_EQ(metadata[0].second, c.text);
        }
    }
}

TEST_F(Clip_MetadataTest, AnUnreadableValueEndsTheWalkKeepingWhatWasRead) {
    // The failing key is the fourth entry. The getter still returns 0 with the three pairs before
    // it, and the later keys are not read, so a return of 0 does not mean the list is complete.
    auto clip = open(dmtest::BrawClipFile().fail("GetData:braw_compression_ratio", -2147483640));
    qvBRAW_Metadata metadata;
    ASSERT_EQ(clip->getClipMetadata(metadata), 0);
    EXPECT_THAT(metadata, ElementsAre(Pair{"camera_type", "Stand-in Cinema Camera 6K"},
                                      Pair{"reel_name", "A001"}, Pair{"good_take", "true"}));
    EXPECT_THAT(log.messages(), Contains("Failed to get data from IBlackmagicRawMetadataIterator!"));
}

TEST_F(Clip_MetadataTest, AClosedClipLeavesTheListAsItWas) {
    auto clip = open(dmtest::BrawClipFile());
    clip->Close(false);
    qvBRAW_Metadata metadata = {{"kept", "1"}};
    // A closed clip is reported by a return of 1, and the caller's list is not cleared. The
    // single-value getter has no status to return, so it gives an empty text and a log message.
    EXPECT_EQ(clip->getClipMetadata(metadata), 1);
    EXPECT_THAT(metadata, ElementsAre(Pair{"kept", "1"}));
    EXPECT_THAT(log.messages(), Contains("No clip openeded, cannot write Metadata"));
    EXPECT_EQ(clip->getClipMetadata("reel_name", true), "");
    EXPECT_THAT(log.messages(), Contains("getClipMetadata - m_BM is nullptr"));
}

TEST_F(Clip_MetadataTest, SingleValuesAreReadAsTextOrAsBool) {
    // The "-" at the end of the path appends to the list, so the standard entries such as
    // reel_name stay available next to the new flag.
    auto clip = open(dmtest::BrawClipFile().set("/metadata/-", entry("flag", "u16", "1")));
    EXPECT_EQ(clip->getClipMetadata("reel_name", true), "A001");
    EXPECT_EQ(clip->getClipMetadata("missing", true), "");
    // A value that is not a string gives the same empty text as a missing key; only the log tells
    // the two apart.
    EXPECT_EQ(clip->getClipMetadata("white_balance_kelvin", true), "");
    EXPECT_THAT(
        log.messages(),
        Contains(
            "getClipMetadata called on clip with key : white_balance_kelvin but result is not a string"));
    // A u16 of 1 is accepted as true. A value that does not fit gives false, so the result alone
    // cannot separate "false" from "not a bool".
    EXPECT_TRUE(clip->getClipMetadataBool("flag", true));
    EXPECT_FALSE(clip->getClipMetadataBool("white_balance_kelvin", true));
    EXPECT_FALSE(clip->getClipMetadataBool("reel_name", true));
    EXPECT_THAT(log.messages(),
                Contains("getClipMetadataBool called on clip with key : reel_name but result is not a bool"));
}

TEST_F(Clip_MetadataTest, AudioFiguresAreAppendedAndAFailedOneIsLeftOut) {
    auto clip = open(dmtest::BrawClipFile());
    // The pair already in the list must stay in front, since the audio figures are added behind
    // it.
    qvBRAW_Metadata metadata = {{"first", "1"}};
    clip->getAudioMetadata(metadata);
    EXPECT_THAT(metadata,
                ElementsAre(Pair{"first", "1"}, Pair{"audioBitDepth", "24"}, Pair{"audioChannelCount", "2"},
                            Pair{"audioSampleRate", "48000"}, Pair{"audioSampleCount", "192000"}));

    // One failed figure is skipped and the following ones are still read, unlike the clip metadata
    // walk, which stops at the first unreadable value.
    auto failing = open(dmtest::BrawClipFile().fail("GetAudioChannelCount", -2147483640));
    metadata.clear();
    failing->getAudioMetadata(metadata);
    EXPECT_THAT(metadata, ElementsAre(Pair{"audioBitDepth", "24"}, Pair{"audioSampleRate", "48000"},
                                      Pair{"audioSampleCount", "192000"}));
    EXPECT_THAT(log.messages(), Contains("Impossible to get AudioChannelCount"));

    // Without an audio section the audio interface itself cannot be queried, so nothing is added
    // at all.
    auto silent = open(dmtest::BrawClipFile().remove("/audio"));
    metadata.clear();
    silent->getAudioMetadata(metadata);
    EXPECT_TRUE(metadata.empty());
    EXPECT_THAT(log.messages(), Contains("Impossible to Query IID_IBlackmagicRawClipAudio"));
}

TEST_F(Clip_MetadataTest, TheStartTimecodeIsTheSdksFrameNumberAndFlag) {
    auto clip = open(dmtest::BrawClipFile());
    bool dropFrame = true;
    // One hour at 25 frames per second is 3600 * 25 = 90000 frames. The flag starts as true to
    // prove that it is written on success.
    EXPECT_EQ(clip->getTimecodeFrames(dropFrame, true), 90000);
    EXPECT_FALSE(dropFrame);
    EXPECT_EQ(clip->getTimecodeForFrame(0), "01:00:00:00");
    EXPECT_EQ(clip->getTimecodeForFrame(10), "01:00:00:10");

    auto ntsc = open(dmtest::BrawClipFile()
                         .set("/frameRate", "29.97")
                         .set("/frameCount", "5000")
                         .set("/startTimecode", "\"01:00:00;00\"")
                         .set("/dropFrame", "true"));
    // Drop-frame counting skips two numbers in every minute except each tenth, so one hour holds
    // 30 * 3600 - 2 * 54 = 107892 frames.
    EXPECT_EQ(ntsc->getTimecodeFrames(dropFrame, true), 107892);
    EXPECT_TRUE(dropFrame);
    // The first minute uses up 1800 frames, and the next minute skips the numbers 00 and 01, hence
    // ;02. The frame count was raised to 5000 above so that frame 1800 lies inside the clip.
    EXPECT_EQ(ntsc->getTimecodeForFrame(1800), "01:01:00;02");

    auto failing = open(dmtest::BrawClipFile().fail("QueryTimecodeInfo", -2147483640));
    // On failure the function returns -1 and the flag keeps the value set here.
    dropFrame = true;
    EXPECT_EQ(failing->getTimecodeFrames(dropFrame, true), -1);
    EXPECT_TRUE(dropFrame);
    EXPECT_THAT(log.messages(), Contains("Error when getting Timecode Info from BM"));
    // This clip has 100 frames, numbered 0 to 99, so 100 is the first index past the end and gives
    // an empty text.
    EXPECT_EQ(clip->getTimecodeForFrame(100), "");
    EXPECT_THAT(log.messages(), Contains("getTimecodeForFrame Error : -2147483645"));
}

TEST_F(Clip_MetadataTest, PopularMetadataKeepsFiveKeysWithBooleansAsDigits) {
    auto clip = open(dmtest::BrawClipFile());
    // Here good_take is "1", whereas getClipMetadata writes the same value as "true". Keys absent
    // from the clip are left out rather than listed with an empty text.
    EXPECT_THAT(clip->getMostPopularMetadata(), ElementsAre(Pair{"reel_name", "A001"}, Pair{"good_take", "1"},
                                                            Pair{"braw_compression_ratio", "5:1"}));
}

TEST_F(Clip_MetadataTest, KeysAreMadePrettyWordByWord) {
    // Certain words are put wholly in capitals, but only when the entire word matches: "iso"
    // becomes "ISO", yet "isolated" becomes "Isolated". Each underscore turns into one space, so
    // leading and doubled ones survive as spaces. A word starting with a non-ASCII letter keeps
    // that letter as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"braw_compression_ratio", "BRAW Compression Ratio"},
        {"iso", "ISO"},
        {"isolated_take", "Isolated Take"},
        {"lens_3dlut_id", "Lens 3DLUT ID"},
        {"_abc", " Abc"},
        {"a__b", "A  B"},
        {"été_nd", "été ND"},
    };
    for (const auto& [key, pretty] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(qvBRAW_Clip::makeMetadataKeyPretty(key), pretty);
    }
    EXPECT_EQ(UpperStr("abc", false, false), "abc");
}

TEST_F(Clip_MetadataTest, TheAspectRatioIsSplitIntoTwoNumbersWhenAsked) {
    auto clip = open(dmtest::BrawClipFile().set(
        "/metadata", "[" + entry("frameguide_aspect_ratio", "string", "\"2.39:1\"") + "]"));
    IBlackmagicRawMetadataIterator* iterator = nullptr;
    ASSERT_EQ(clip->m_BM->GetMetadataIterator(&iterator), S_OK);
    double first = 0.0;
    double second = 0.0;
    const qvBRAW_Metadata metadata = qvBRAW_Clip::GetMetadataFromIterator(iterator, true, &first, &second);
    // The caller owns the iterator and releases it after the walk. The same variable is filled
    // anew for the second clip below.
    iterator->Release();
    EXPECT_EQ(metadata.size(), 1u);
    EXPECT_EQ(first, 2.39);
    EXPECT_EQ(second, 1.0);

    auto broken = open(
        dmtest::BrawClipFile().set("/metadata", "[" + entry("reel_name", "string", "\"A\"") + "," +
                                                    entry("frameguide_aspect_ratio", "string", "\"wide:1\"") +
                                                    "," + entry("take", "string", "\"3\"") + "]"));
    ASSERT_EQ(broken->m_BM->GetMetadataIterator(&iterator), S_OK);
    const qvBRAW_Metadata kept = qvBRAW_Clip::GetMetadataFromIterator(iterator, true, &first, &second);
    iterator->Release();
    // The pair is stored before its text is parsed, so "wide:1" is kept although the number
    // conversion throws. The exception is caught and ends the walk, which is why "take" is
    // missing.
    EXPECT_THAT(kept, ElementsAre(Pair{"reel_name", "A"}, Pair{"frameguide_aspect_ratio", "wide:1"}));
    // "stod" is the exception's own text as libstdc++ words it; another standard library may word
    // it differently, and this exact match would then fail.
    EXPECT_THAT(log.messages(), Contains("Error raised when Getting Metadatas : stod"));
    EXPECT_TRUE(qvBRAW_Clip::GetMetadataFromIterator(nullptr, false, nullptr, nullptr).empty());
}

TEST_F(Clip_MetadataTest, TheCameraPrefsAreTheSourceSettingsInForce) {
    auto clip = open(dmtest::BrawClipFile());
    const zkAttributes defaults = clip->getCameraMetadataPrefs();
    // The flag tells the caller whether the attributes come from source settings. Without any it
    // is false and the other fields hold defaults, such as ISO 800.
    EXPECT_FALSE(defaults.useClipAndFrameAttributes);
    EXPECT_EQ(defaults.frameAttributes.iso, 800u);
    EXPECT_STREQ(defaults.timecode, "00:00:00:00");
    EXPECT_THAT(log.messages(),
                Contains("Impossible to get Camera Metadata Prefs - m_sourceSettingsInitData is nullptr"));

    auto settings = std::make_shared<zkSettingsInitData>();
    settings->frameAttributes.iso = 1600;
    zkSetText(settings->timecode, "01:00:00:00");
    clip->m_sourceSettingsInitData = settings;
    const zkAttributes prefs = clip->getCameraMetadataPrefs();
    EXPECT_TRUE(prefs.useClipAndFrameAttributes);
    EXPECT_EQ(prefs.frameAttributes.iso, 1600u);
    EXPECT_STREQ(prefs.timecode, "01:00:00:00");
}

TEST_F(Clip_MetadataTest, ThePost3DLUTIsReachedOnlyWhenTheClipHasOne) {
    void* cpu = nullptr;
    void* gpu = nullptr;
    auto plain = open(dmtest::BrawClipFile());
    EXPECT_FALSE(plain->getLut3DBuffers(&cpu, &gpu, nullptr, nullptr).isError);
    // A clip without a LUT is not an error: the call succeeds and the pointer stays null, so
    // callers must test the pointer as well as the result.
    EXPECT_EQ(cpu, nullptr);

    auto withLut = open(dmtest::BrawClipFile().set("/post3DLUT", "true"));
    EXPECT_FALSE(withLut->getLut3DBuffers(&cpu, &gpu, nullptr, nullptr).isError);
    EXPECT_NE(cpu, nullptr);
    // A successful call can fill the CPU pointer alone, even when a GPU pointer was also asked
    // for.
    EXPECT_EQ(gpu, nullptr);

    auto failing = open(dmtest::BrawClipFile().fail("GetPost3DLUT", -2147483640));
    EXPECT_EQ(failing->getLut3DBuffers(&cpu, &gpu, nullptr, nullptr).messageText(),
              "getLut3DBuffers - Impossible to GetPost3DLUT - -2147483640");
}

} // namespace
