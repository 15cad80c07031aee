/*
 * Checks how the analysis resolves a remix clip, which plays a sequence instead of a media file.
 * The way leads from the outer track item through its clip to the remix sequence, and from the
 * items in there to the project item of the song. If that gives no project item, the original
 * child clip is used instead, and contradictions end the build with an exception whose text is
 * compared.
 */
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace dmtest;

namespace {

// A remix clip on the main sequence whose source is sequence "remix", itself holding one audio item
// on the master clip of "song"; `songItems` clip project items show that master clip.
std::string remixProject(int songItems, bool withChildClip) {
    std::string body = mediaClip("song", "AudioClip");
    // Every round adds another project item for the same master clip, filed under "s0", "s1" and
    // so on. Two of them make the owner of the song ambiguous.
    for (int i = 0; i < songItems; ++i)
        body += clipProjectItem("pi-song-" + std::to_string(i), "s" + std::to_string(i), "song-mc");
    std::vector<std::string> remixClipLines = {"<Clip Version=\"18\">", ref("Source", "rsrc"), "</Clip>"};
    // The child clip is the fallback for when the remix sequence leads to no project item.
    if (withChildClip)
        remixClipLines.push_back(ref("OriginalChildClip", "song-sc"));
    body += trackItem("AudioClipTrackItem", "inner", "song-sc") + track("AudioClipTrack", "ti", {"inner"}) +
            trackGroup("AudioTrackGroup", "gi", {"ti"}) + sequence("remix", "Remix", {"gi"}) +
            element("AudioSequenceSource", "ObjectID", "rsrc",
                    {"<SequenceSource Version=\"4\">", uref("Sequence", "remix"), "</SequenceSource>"}) +
            element("RemixClip", "ObjectID", "rclip", remixClipLines) +
            element("MasterClip", "ObjectUID", "rmc",
                    {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", "rclip"), "</Clips>"}) +
            element("SubClip", "ObjectID", "rsc", {ref("Clip", "rclip"), uref("MasterClip", "rmc")}) +
            trackItem("AudioClipTrackItem", "outer", "rsc") + track("AudioClipTrack", "to", {"outer"}) +
            trackGroup("AudioTrackGroup", "go", {"to"}) + sequence("main", "Main", {"go"});
    return body;
}

// Returns the text of the runtime_error, or an empty string when the build succeeds; other
// exception types pass through and fail the test.
std::string buildError(AnalysisFixture& project) {
    try {
        project.build("main");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(RemixClipsTest, RemixClipTakesTheProjectItemOfItsSequence) {
    AnalysisFixture project(remixProject(1, false));
    project.build("main");
    const auto item = project.item("outer");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isRemixClip);
    EXPECT_TRUE(item->isAudioClip);
    const auto remix = project.infos.idToSequenceInfos.at(qvUtf8String("remix"));
    EXPECT_TRUE(remix->isRemixSequence);
    EXPECT_EQ(item->remixSequence.lock(), remix);
    const auto songItem = project.infos.idToProjectItemInfos.at(qvUtf8String("s0"));
    EXPECT_EQ(item->projectItem_ref.lock(), songItem);
    // Only the outer item is listed as a use of the song; the one inside the remix sequence adds
    // nothing.
    ASSERT_EQ(songItem->trackItems.size(), 1u);
    EXPECT_EQ(songItem->trackItems[0].lock(), item);
}

TEST(RemixClipsTest, ContradictionsThrow) {
    // Two project items show the one song, so the sequence gives no single answer.
    AnalysisFixture twoItems(remixProject(2, false));
    EXPECT_EQ(buildError(twoItems),
              "Remix Clip rclip - Remix Sequence has clips with different Project Items !");
    // Neither a project item nor a child clip is there to fall back on.
    AnalysisFixture noItem(remixProject(0, false));
    EXPECT_EQ(buildError(noItem), "Remix Clip should have an OriginalChildClip_ObjectRef : rclip");
    AnalysisFixture unmapped(remixProject(0, true));
    // Replaces the mapping before the build, so that the child clip leads to a key without a
    // record.
    unmapped.masterClipToProjectItem[qvUtf8String("song-mc")] = qvUtf8String("nowhere");
    EXPECT_EQ(buildError(unmapped), "projectItemObjectID is not in List !nowhere");
}

TEST(RemixClipsTest, ChildClipWithoutProjectItemGivesItsMedium) {
    AnalysisFixture project(remixProject(0, true));
    project.build("main");
    const auto item = project.item("outer");
    // No project item shows the song, so the track item is tied straight to the media file, and
    // the file lists the track item in return.
    const auto medium = item->mediaOtherDep.lock();
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium, project.infos.filePathToMediaInfos.at(qvUtf8String("/Media/song.mov")));
    ASSERT_EQ(medium->trackItemsDirectDep.size(), 1u);
    EXPECT_FALSE(item->projectItem_ref.lock());
}

} // namespace
