/*
 * Runs the per-sequence step on small projects written as XML and checks the sequence, tracks,
 * track items, transitions and previews it leaves in ProjectInfos. Most checks follow
 * mainProject(), whose text the fixture parses into an index before build() turns one sequence
 * into records. Whatever the step needs from outside the XML, such as the master clip map, the
 * multicam set or an existing medium, has to be in the fixture before build() is called. Problems
 * surface in three ways: a logged warning, an error in the result, or an exception.
 */
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

using namespace dmtest;

namespace {

// "shot" sets many clip values and "plain" sets none, so the two can be compared. Items i1 and i2
// share the transition x1, as tail of the one and head of the other. Track "tv" also lists an item
// "missing" that no element defines, and the video group "gv" contains the audio track "ta-odd";
// tests below rely on both.
std::string mainProject() {
    return mediaClip("shot", "VideoClip",
                     {"<InPoint>500</InPoint>", "<OutPoint>900</OutPoint>",
                      "<PlaybackSpeed>0.5</PlaybackSpeed>", "<FrameHold>1</FrameHold>",
                      "<FrameHoldStart>" + std::to_string(2 * kTicksPerSecond) + "</FrameHoldStart>",
                      ref("TimeRemapping", "remap"), "<asl.clip.label.name>Iris</asl.clip.label.name>",
                      "<Gain>2.5</Gain>"}) +
           mediaClip("plain", "VideoClip") + clipProjectItem("pi-shot", "7", "shot-mc") +
           mediaClip("voice", "AudioClip") +
           trackItem("VideoClipTrackItem", "i1", "shot-sc", {ref("TailTransition", "x1")}) +
           trackItem("VideoClipTrackItem", "i2", "plain-sc", {ref("HeadTransition", "x1")}) +
           trackItem("AudioClipTrackItem", "i3", "voice-sc") +
           element("VideoTransitionTrackItem", "ObjectID", "x1",
                   {"<TransitionTrackItem Version=\"1\">", "<TrackItem Version=\"3\">", "<Start>150</Start>",
                    "<End>250</End>", "</TrackItem>", "</TransitionTrackItem>",
                    "<DisplayName>Cross Dissolve</DisplayName>", "<MatchName>AE.ADBE Cross</MatchName>"}) +
           track("VideoClipTrack", "tv", {"i1", "i2", "missing"}, {"x1"}) +
           track("AudioClipTrack", "ta", {"i3"}, {}, {"<ChannelType>1</ChannelType>"}) +
           track("AudioClipTrack", "ta-odd", {}, {}, {"<ChannelType>2</ChannelType>"}) +
           trackGroup("VideoTrackGroup", "gv", {"tv", "ta-odd"},
                      {"<FrameRect>10,20,1930,1100</FrameRect>", "<FieldType>0</FieldType>",
                       "<WorkingColorSpace>{\"colorProfileName\":\"Rec. 709\"}</WorkingColorSpace>"}) +
           trackGroup("AudioTrackGroup", "ga", {"ta"}) + sequence("seq", "Cut &amp; Paste", {"gv", "ga"});
}

TEST(SequenceStepTest, BuildsSequenceTracksItemsAndTransitions) {
    AnalysisFixture project(mainProject());
    // The map leads from a master clip UID to a project item UID. The item's record is then found
    // under its node ID, which is "7" for "pi-shot".
    project.masterClipToProjectItem[qvUtf8String("shot-mc")] = qvUtf8String("pi-shot");
    project.multicam.insert(qvUtf8String("seq"));
    project.build("seq");

    const auto& sequence = *project.infos.idToSequenceInfos.at(qvUtf8String("seq"));
    EXPECT_EQ(sequence.ID, "seq");
    // The XML has "Cut &amp; Paste"; the entity is already decoded in the index and is carried
    // over from there.
    EXPECT_EQ(sequence.sequenceName, "Cut & Paste");
    EXPECT_EQ(recordOf<SequenceXMLInfos>(project.index->sequencesInfos, "seq")->name, "Cut & Paste");
    EXPECT_TRUE(sequence.isMulticamClip);
    EXPECT_FALSE(sequence.isMergedClip);
    // The size is the difference of the FrameRect edges 10,20,1930,1100: 1930 - 10 = 1920 and 1100
    // - 20 = 1080.
    EXPECT_EQ(sequence.width, 1920);
    EXPECT_EQ(sequence.height, 1080);
    EXPECT_EQ(sequence.fieldType, 0);
    // WorkingColorSpace contains JSON text, of which only the colorProfileName value is kept.
    EXPECT_EQ(sequence.colorSpace, "Rec. 709");
    // Both rates come from the FrameRate that trackGroup() writes into every group.
    EXPECT_EQ(sequence.sequenceFrameRateTicks, 8467200);
    EXPECT_EQ(sequence.sequenceSampleRateTicks, 8467200);

    // Tracks are filed by their group's type; an audio track in a video group stays an audio track.
    ASSERT_EQ(sequence.video.size(), 2u);
    // Type 1 is a video track and type 2 an audio track. ChannelType 2 of "ta-odd" becomes
    // "AUDIO_5.1", and ChannelType 1 of "ta" becomes "AUDIO_STEREO".
    EXPECT_EQ(sequence.video.at(0).type, 1);
    EXPECT_EQ(sequence.video.at(1).type, 2);
    EXPECT_EQ(sequence.video.at(1).audioTrackType, "AUDIO_5.1");
    ASSERT_EQ(sequence.audio.size(), 1u);
    EXPECT_EQ(sequence.audio.at(0).audioTrackType, "AUDIO_STEREO");

    const auto shot = project.item("i1");
    ASSERT_TRUE(shot);
    // Items are looked up by ObjectID, while nodeId holds the <ID> that trackItem() forms by
    // putting "n" in front of it.
    EXPECT_EQ(shot->nodeId, "ni1");
    // Start and end are the item's place on the track, by default 100 and 200 in trackItem(). The
    // in and out points come from the clip it shows.
    EXPECT_EQ(shot->start, 100);
    EXPECT_EQ(shot->end, 200);
    EXPECT_EQ(shot->inPoint, 500);
    EXPECT_EQ(shot->outPoint, 900);
    EXPECT_EQ(shot->speed, "0.5");
    EXPECT_TRUE(shot->hasFrameHold);
    EXPECT_EQ(shot->frameHold, 2 * kTicksPerSecond);
    EXPECT_TRUE(shot->isTimeRemap);
    EXPECT_FALSE(shot->isSpeedReversed);
    EXPECT_EQ(shot->label, "Iris");
    EXPECT_EQ(shot->audioGain, "2.5");
    EXPECT_EQ(shot->name, "shot");
    // This is the OriginalDuration that mediaClip() gives its media source, not the length of the
    // item on the track.
    EXPECT_EQ(shot->mediaOriginalDuration, 1000);
    EXPECT_FALSE(shot->isAudioClip);
    ASSERT_TRUE(shot->projectItem_ref.lock());
    // Comparing pointers proves that the item refers to the very record filed under "7", which in
    // turn lists this one track item.
    EXPECT_EQ(shot->projectItem_ref.lock(), project.infos.idToProjectItemInfos.at(qvUtf8String("7")));
    EXPECT_EQ(project.infos.idToProjectItemInfos.at(qvUtf8String("7"))->trackItems.size(), 1u);

    const auto plain = project.item("i2");
    EXPECT_FALSE(plain->hasFrameHold);
    EXPECT_FALSE(plain->isTimeRemap);
    const auto transition = project.infos.idToTransitionInfos.at(qvUtf8String("x1"));
    // The item that names x1 as its tail transition is the input, and the one that names it as its
    // head is the output.
    EXPECT_EQ(transition->inputTrackItem.lock(), shot);
    EXPECT_EQ(transition->outputTrackItem.lock(), plain);
    EXPECT_EQ(transition->typeTransition, "Cross Dissolve");
    EXPECT_EQ(transition->start, 150);
    EXPECT_EQ(sequence.video.at(0).transitions.at(0).lock(), transition);
    EXPECT_EQ(shot->tailTransition.lock(), transition);
    EXPECT_EQ(plain->headTransition.lock(), transition);

    EXPECT_TRUE(project.item("i3")->isAudioClip);

    // An entry whose item was never read keeps a default record under the empty key.
    const auto fallback = project.item("");
    // The third entry of "tv" points at "missing" and so ends up here. The true isTimeRemap is the
    // default of an unfilled record; i2, which was read without a remap, has false.
    ASSERT_TRUE(fallback);
    EXPECT_EQ(sequence.video.at(0).trackItems.at(2).lock(), fallback);
    EXPECT_TRUE(fallback->isTimeRemap);
    EXPECT_FALSE(project.result.isError) << project.result.messageText();
}

TEST(SequenceStepTest, LogsAudioTrackInVideoGroupAndUnknownProjectItem) {
    // The capture is set up before the step runs so that it sees the messages. The master clip map
    // stays empty here, which is why no project item is found for i1; "ta-odd" inside "gv" causes
    // the other line.
    LogCapture capture(QV_LOG_WARN);
    AnalysisFixture project(mainProject());
    project.build("seq");
    const auto lines = capture.messages();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error !! TrackGroup is Audio and Track is not Audio !!"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Impossible to find ProjectItem ID for this TrackItem - ID : ni1 - Name : shot"),
              lines.end());
}

TEST(SequenceStepTest, PreviewMissingFromMediaThrows) {
    // The preview entry with index 3 leads through the serializer "pv" to the medium "pm". The
    // step looks that medium up under its ActualMediaFilePath.
    const std::string body =
        element("Media", "ObjectUID", "pm",
                {"<FilePath></FilePath>", "<ActualMediaFilePath>/P/r.mpeg</ActualMediaFilePath>"}) +
        element("PreviewMediaSerializer", "ObjectID", "pv", {uref("Media", "pm")}) +
        trackGroup("VideoTrackGroup", "gv", {},
                   {"<PreviewItems Version=\"1\">", indexed("PreviewItem", 3, "ObjectRef", "pv"),
                    "</PreviewItems>"}) +
        sequence("seq", "S", {"gv"});
    {
        // This fixture has no medium filed under the preview's path, and the step throws instead
        // of creating one. Reaching ADD_FAILURE means that build() returned normally.
        AnalysisFixture project(body);
        try {
            project.build("seq");
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Impossible to find Preview in o_projectInfos.filePathToMediaInfos");
        }
    }
    AnalysisFixture project(body);
    // With the medium registered first, the same XML builds. Holding the pointer shows that the
    // step marks this existing record as a preview.
    const auto medium = project.infos.getOrCreateMediaInfos(qvUtf8String("/P/r.mpeg"));
    project.build("seq");
    EXPECT_TRUE(medium->isPreviewMedia);
    // Previews are keyed by the Index attribute, so the only entry is found at 3, not at 0.
    EXPECT_EQ(project.infos.idToSequenceInfos.at(qvUtf8String("seq"))->previews.at(3).path, "/P/r.mpeg");
}

} // namespace
