/*
 * Checks how a track item is tied to its project item, its medium and, for audio, the medium of
 * its original subclip. The merged clip tests build a merged sequence and an ordinary one that
 * share a component; building the merged one records which project item owns the component, and
 * the ordinary one depends on that entry, so the order of the build() calls matters. The other
 * tests cover a clip that has no source and the reference to original audio.
 */
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace dmtest;

namespace {

// Merged clip "pi-merged" (node id "m1") shown by merged sequence "mseq" over component "compA", which is
// also placed on the ordinary sequence "main".
std::string mergedProject() {
    // The last argument of mediaClip() flags the master clip as a merged clip component, and that
    // of sequence() flags "mseq" as merged. Items "mi" and "oi" use the same subclip, so only the
    // sequence they sit on tells them apart.
    return mediaClip("compA", "VideoClip", {}, true) + clipProjectItem("pi-a", "a1", "compA-mc") +
           clipProjectItem("pi-merged", "m1", "merged-mc") +
           trackItem("VideoClipTrackItem", "mi", "compA-sc") + track("VideoClipTrack", "mt", {"mi"}) +
           trackGroup("VideoTrackGroup", "mg", {"mt"}) + sequence("mseq", "Merged", {"mg"}, true) +
           trackItem("VideoClipTrackItem", "oi", "compA-sc") + track("VideoClipTrack", "ot", {"oi"}) +
           trackGroup("VideoTrackGroup", "og", {"ot"}) + sequence("main", "Main", {"og"});
}

TEST(TrackItemSourcesTest, ComponentOfMergedClipBelongsToTheMergedClip) {
    AnalysisFixture project(mergedProject());
    // Both sides of this map are UIDs, so the value is "pi-merged". The record itself is filed
    // under the node ID "m1".
    project.sequenceToProjectItem[qvUtf8String("mseq")] = qvUtf8String("pi-merged");
    // Taking both records before the build lets the checks below compare object identity: the step
    // has to reuse them, not make new ones.
    const auto merged = project.infos.getOrCreateProjectItemInfos(qvUtf8String("m1"));
    const auto medium = project.infos.getOrCreateMediaInfos(qvUtf8String("/Media/compA.mov"));
    // The merged sequence goes first because its build maps "compA-mc" to "pi-merged", which the
    // item on "main" then looks up.
    project.build("mseq");
    project.build("main");

    EXPECT_EQ(project.index->mergedClipMasterClipToProjectItem.at(qvUtf8String("compA-mc")), "pi-merged");
    // The flag depends on the sequence, not on the master clip: "oi" shows the same component but
    // sits on an ordinary sequence.
    EXPECT_TRUE(project.item("mi")->isMergedClipComponent);
    EXPECT_FALSE(project.item("oi")->isMergedClipComponent);
    for (const char* id : {"mi", "oi"})
        EXPECT_EQ(project.item(id)->projectItem_ref.lock(), merged) << id;
    // Both items are listed, yet the link to the component and the medium appear once each, so the
    // second build adds no duplicates.
    EXPECT_EQ(merged->trackItems.size(), 2u);
    const auto component = project.infos.idToProjectItemInfos.at(qvUtf8String("a1"));
    ASSERT_EQ(merged->linkedProjectItems.size(), 1u);
    EXPECT_EQ(merged->linkedProjectItems[0].lock(), component);
    ASSERT_EQ(component->linkedProjectItems.size(), 1u);
    EXPECT_EQ(component->linkedProjectItems[0].lock(), merged);
    ASSERT_EQ(merged->medias.size(), 1u);
    EXPECT_EQ(merged->medias[0].lock(), medium);
    EXPECT_EQ(medium->projectItems.size(), 1u);
    EXPECT_FALSE(project.result.isError) << project.result.messageText();
}

// Without the merged sequence's project item no component is ever mapped, so every item on one throws.
TEST(TrackItemSourcesTest, MergedSequenceMissingFromMapThrows) {
    // Each sequence gets its own fixture, so nothing mapped in one round can help the next. "main"
    // fails as well because no merged sequence was built before it.
    for (const char* sequence : {"mseq", "main"}) {
        AnalysisFixture project(mergedProject());
        try {
            project.build(sequence);
            ADD_FAILURE() << "no exception for " << sequence;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Impossible to find subClip->MasterClip_ObjectURef in "
                                       "masterClipMergedTrackItem_to_MergedProjectItem for compA-mc");
        }
        // The fixture is declared outside the try block, so its index can still be inspected after
        // the exception.
        EXPECT_TRUE(project.index->mergedClipMasterClipToProjectItem.empty());
    }
}

TEST(TrackItemSourcesTest, MasterClipWithoutSourceIsAnErrorInTheResult) {
    // Written out element by element because mediaClip() always gives its clip a Source, and this
    // clip must have none.
    AnalysisFixture project(
        element("VideoClip", "ObjectID", "bare",
                {"<Clip Version=\"18\">", "<InPoint>0</InPoint>", "</Clip>"}) +
        element("MasterClip", "ObjectUID", "bmc",
                {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", "bare"), "</Clips>"}) +
        element("SubClip", "ObjectID", "bsc", {ref("Clip", "bare"), uref("MasterClip", "bmc")}) +
        trackItem("VideoClipTrackItem", "b1", "bsc") + track("VideoClipTrack", "t", {"b1"}) +
        trackGroup("VideoTrackGroup", "g", {"t"}) + sequence("s", "S", {"g"}));
    project.build("s");
    // In contrast to the merged clip case, nothing is thrown; the error goes into the result. The
    // message names the node ID "nb1" first and then the object ID "b1".
    EXPECT_EQ(project.result.messageText(), "Impossible to find Source in mediaSourcesInfos or in "
                                            "SequenceSourceInfos for TrackItem ID : nb1 - b1");
}

TEST(TrackItemSourcesTest, AudioItemGetsTheMediumOfItsOriginalSubClip) {
    // Both items have the same subclip and the same OriginalSubClip, so the different outcome is
    // due to the kind of item alone.
    AnalysisFixture project(
        mediaClip("voice", "AudioClip") + mediaClip("render", "AudioClip") +
        trackItem("AudioClipTrackItem", "a", "voice-sc", {ref("OriginalSubClip", "render-sc")}) +
        trackItem("VideoClipTrackItem", "v", "voice-sc", {ref("OriginalSubClip", "render-sc")}) +
        track("AudioClipTrack", "ta", {"a"}) + track("VideoClipTrack", "tv", {"v"}) +
        trackGroup("AudioTrackGroup", "ga", {"ta"}) + trackGroup("VideoTrackGroup", "gv", {"tv"}) +
        sequence("s", "S", {"ga", "gv"}));
    project.build("s");
    const auto medium = project.item("a")->originalAudioMedia.lock();
    ASSERT_TRUE(medium);
    // The medium is that of "render", the original subclip, and not that of "voice", which the
    // item itself shows.
    EXPECT_EQ(medium, project.infos.filePathToMediaInfos.at(qvUtf8String("/Media/render.mov")));
    // The medium points back at the audio item only; the video item is not registered with it.
    ASSERT_EQ(medium->originalAudioTrackItems.size(), 1u);
    EXPECT_EQ(medium->originalAudioTrackItems[0].lock(), project.item("a"));
    EXPECT_FALSE(project.item("v")->originalAudioMedia.lock());
}

} // namespace
