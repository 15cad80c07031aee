/*
 * Feeds XML fragments to the whole analysis and checks the records it leaves for media, project
 * items and bins. Media records are keyed by their cleaned-up path, items by node id or object id,
 * and links between records are followed in both directions. Most projects end with a root bin,
 * because an ordinary item or bin that no bin holds makes the analysis throw. Some irregularities
 * are thrown as runtime errors, others are reported in the result or only logged, and the tests
 * keep these apart.
 */
#include "qvCommon/Source/PrProjXML/ProjectAnalysisXML.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace dmtest;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace {

// Turns links into keys that can be compared. An expired link becomes a visible placeholder, so
// that a lost record shows up as a mismatch instead of a null access.
std::vector<std::string> keysOf(const std::vector<std::weak_ptr<ProjectItemInfos>>& items) {
    std::vector<std::string> keys;
    for (const auto& ref : items)
        keys.push_back(ref.lock() ? ref.lock()->referenceKey().Str() : "<expired>");
    return keys;
}

// The analysis runs in the constructor, so building the object is the whole test. An empty string
// means that nothing was thrown.
std::string runtimeErrorOf(const std::string& xml) {
    try {
        Analysis analysis(xml);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// The length of one frame in ticks at 25 frames a second; 50 of them last two seconds.
constexpr int64_t kFrame25 = kTicksPerSecond / 25;

} // namespace

TEST(FillProjectInfosMedia, OnePathSharedByAnAudioAndAVideoRecordAddsUp) {
    // The second path contains "x/..", which has to be resolved before the lookup, or the file
    // would get two records.
    const Analysis samePath(media("m1", "/media/clip.mov", "", "a1") +
                            stream("AudioStream", "a1", kTicksPerSecond / 48000, 12 * kTicksPerSecond) +
                            media("m2", "/media/x/../clip.mov", "v2", "") +
                            stream("VideoStream", "v2", kFrame25, 10 * kTicksPerSecond) + rootBin({}));
    const auto shared = samePath.media("/media/clip.mov");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(samePath.infos.filePathToMediaInfos.size(), 1u);
    EXPECT_EQ(shared->mediaPath, "/media/clip.mov");
    // The audio record comes first, yet the type ends as video, so a video stream takes precedence
    // over the earlier audio one.
    EXPECT_EQ(shared->mediaType, "video");
    EXPECT_TRUE(shared->hasAudio);
    EXPECT_TRUE(shared->hasVideo);
    // The longer stream counts: 12 seconds of audio against 10 of video, although the video is
    // read later.
    EXPECT_EQ(shared->durationFileTicks, 12 * kTicksPerSecond);
    EXPECT_EQ(shared->sampleRateTicks, kTicksPerSecond / 48000);
    EXPECT_EQ(shared->timebaseFileTicks, kFrame25);
}

TEST(FillProjectInfosMedia, ImageSequenceDependsOnFlagsAndExactExtension) {
    struct Case {
        const char* path;
        std::vector<std::string> streamLines;
        bool imageSequence;
        bool still;
    };
    // The extension is compared with its case, so .PNG is no sequence, and it must belong to the
    // file name, not to a folder as in /shots.png/clip. The stream flags overrule it: numbered
    // stills make even a .mov a sequence, and a still is never one despite its .png.
    const std::vector<Case> cases = {
        {"/shots/frame_0001.png", {}, true, false},
        {"/shots/frame_0001.PNG", {}, false, false},
        {"/shots/frame.0001.dpx", {}, true, false},
        {"/shots/clip.mov", {}, false, false},
        {"/shots.png/clip", {}, false, false},
        {"/shots/clip.mov", {valueOf("IsNumberedStills", "true")}, true, false},
        {"/shots/poster.png", {valueOf("IsStill", "true")}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.streamLines.empty() ? "" : " " + c.streamLines[0]));
        const Analysis analysis(media("m", c.path, "v", "") +
                                stream("VideoStream", "v", kFrame25, 50 * kFrame25, c.streamLines) +
                                rootBin({}));
        const auto medium = analysis.media(c.path);
        ASSERT_NE(medium, nullptr);
        EXPECT_EQ(medium->isImageSequence, c.imageSequence);
        EXPECT_EQ(medium->isStillImage, c.still);
        // A still has no duration of its own, so the 50 frames of its stream are dropped.
        EXPECT_EQ(medium->durationFileTicks, c.still ? 0 : 50 * kFrame25);
    }
}

TEST(FillProjectInfosMedia, ImageSequenceImportedTwiceNeedsOneFrameRate) {
    // Writes the same path twice. Both streams have 50 frames, so only the length of a frame can
    // differ between them.
    const auto twice = [](int64_t secondFrameTicks) {
        return media("m1", "/seq/f_001.png", "v1", "") +
               stream("VideoStream", "v1", kFrame25, 50 * kFrame25) +
               media("m2", "/seq/f_001.png", "v2", "") +
               stream("VideoStream", "v2", secondFrameTicks, 50 * secondFrameTicks) + rootBin({});
    };
    // Importing a sequence twice is fine as long as both imports agree on the frame rate.
    EXPECT_EQ(runtimeErrorOf(twice(kFrame25)), "");
    EXPECT_EQ(runtimeErrorOf(twice(kTicksPerSecond / 30)),
              "An Image Sequence was imported Two Times with Two Different Frame Rate Settings ! This is not "
              "currently supported by Dunmarrow. /seq/f_001.png");
}

TEST(FillProjectInfosMedia, SyntheticPathsGetNoMediaInfos) {
    // Neither path names a file. The purely numeric one gets no record even though it has an audio
    // stream.
    const Analysis analysis(media("t1", "Auto Generated Transcription", "", "") +
                            media("n1", "12345", "", "a1") + stream("AudioStream", "a1", 5292000, 100) +
                            rootBin({}));
    EXPECT_TRUE(analysis.infos.filePathToMediaInfos.empty());

    // With a stream the transcription does get a record, so it is the missing stream, not the path
    // alone, that keeps it out above.
    const Analysis withStream(media("t1", "Auto Generated Transcription", "", "a1") +
                              stream("AudioStream", "a1", 5292000, 100) + rootBin({}));
    const auto transcription = withStream.media("Auto Generated Transcription");
    ASSERT_NE(transcription, nullptr);
    EXPECT_EQ(transcription->mediaType, "audio");
}

TEST(FillProjectInfosMedia, AudioSidecarPathsAreNormalised) {
    const Analysis analysis(media("m", "/a/song.wav", "", "a") +
                            stream("AudioStream", "a", 5292000, 100,
                                   {valueOf("ConformedAudioPath", "C:\\cache\\song.cfa"),
                                    valueOf("PeakFilePath", "C:\\cache\\song.pek")}) +
                            rootBin({}));
    const auto medium = analysis.media("/a/song.wav");
    ASSERT_NE(medium, nullptr);
    // Backslashes become slashes, so Windows paths compare like the others.
    EXPECT_EQ(medium->conformAudioPath, "C:/cache/song.cfa");
    EXPECT_EQ(medium->audioPeakPath, "C:/cache/song.pek");
}

TEST(FillProjectInfosItems, ClipItemTakesMediaProxyOfflineAndSubclipFromItsSource) {
    // The helper derives the ids from the name: "Shot" gives the item "ShotItem" and the master
    // clip "ShotMC", which later tests use to refer to them.
    const std::string xml =
        videoClipItem(
            "Shot", "/m/shot.mov", {valueOf("OfflineReason", "1")},
            {uref("ProxyMedia", "ProxyMedia"), valueOf("StartBoundary", "100"), valueOf("EndBoundary", "900"),
             valueOf("BoundariesAreHard", "false")},
            {valueOf("IsFrameRateOverridden", "true"), valueOf("OveriddenFrameRate", "8467200000")}) +
        media("ProxyMedia", "/proxies/shot_proxy.mp4", "", "", {valueOf("IsProxy", "true")}) +
        rootBin({"ShotItem"});
    const Analysis analysis(xml);
    EXPECT_FALSE(analysis.result.isError) << analysis.result.messageText();
    const auto item = analysis.item("ShotItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectId, "ShotItem");
    EXPECT_EQ(item->name, "Shot");
    EXPECT_TRUE(item->isOfflineClip);
    // The two boundaries make the item a subclip and become its offsets, 100 and 900.
    EXPECT_TRUE(item->isSubclip);
    EXPECT_EQ(item->subclipStartOffset, 100);
    EXPECT_EQ(item->subclipEndOffset, 900);
    EXPECT_FALSE(item->subclipHasHardBounds);
    EXPECT_TRUE(item->isInterpretedFootage);
    EXPECT_EQ(item->footageInterpretationFrameRateTicks, 8467200000);

    const auto medium = analysis.media("/m/shot.mov");
    const auto proxy = analysis.media("/proxies/shot_proxy.mp4");
    ASSERT_NE(medium, nullptr);
    ASSERT_NE(proxy, nullptr);
    // The proxy is not counted among the item's media: it has its own link here and its own list
    // of items on the proxy's side. Mixing the two would make the size 2.
    EXPECT_EQ(item->medias.size(), 1u);
    EXPECT_EQ(item->medias[0].lock(), medium);
    EXPECT_THAT(keysOf(medium->projectItems), ElementsAre("ShotItem"));
    EXPECT_EQ(item->proxyMedia.lock(), proxy);
    EXPECT_TRUE(proxy->isProxy);
    EXPECT_FALSE(medium->isProxy);
    EXPECT_THAT(keysOf(proxy->proxyProjectItems), ElementsAre("ShotItem"));
}

TEST(FillProjectInfosItems, OnlineClipWithoutBoundariesIsNoSubclip) {
    const Analysis analysis(videoClipItem("Shot", "/m/shot.mov") + rootBin({"ShotItem"}));
    const auto item = analysis.item("ShotItem");
    ASSERT_NE(item, nullptr);
    // The counterpart to the test before: without the extra lines these three flags must stay
    // false.
    EXPECT_FALSE(item->isOfflineClip);
    EXPECT_FALSE(item->isSubclip);
    EXPECT_FALSE(item->isInterpretedFootage);
}

TEST(FillProjectInfosItems, KeyIsTheNodeIdWhenKept) {
    const std::string xml = clipItem("uid-1", "4242", "Titled", "") + rootBin({"uid-1"});
    // The second argument decides whether node ids are kept. If they are, the item is filed under
    // "4242", and its object id can be read only from the record.
    const Analysis withIds(xml, true);
    ASSERT_NE(withIds.item("4242"), nullptr);
    EXPECT_EQ(withIds.item("4242")->objectId, "uid-1");
    EXPECT_EQ(withIds.item("4242")->nodeId, "4242");
    // The same XML without node ids: the key falls back to the object id and the node id stays
    // empty.
    const Analysis withoutIds(xml, false);
    ASSERT_NE(withoutIds.item("uid-1"), nullptr);
    EXPECT_EQ(withoutIds.item("uid-1")->nodeId, "");
}

TEST(FillProjectInfosItems, ItemsShowingOneMasterClipAreAllLinked) {
    // Three items show one master clip, so each must list the other two and not itself. The order
    // of the links is left open.
    const std::string xml = videoClipItem("Shot", "/m/shot.mov") + clipItem("Second", "", "b", "ShotMC") +
                            clipItem("Third", "", "c", "ShotMC") + rootBin({"ShotItem", "Second", "Third"});
    const Analysis analysis(xml);
    EXPECT_THAT(keysOf(analysis.item("ShotItem")->linkedProjectItems),
                UnorderedElementsAre("Second", "Third"));
    EXPECT_THAT(keysOf(analysis.item("Second")->linkedProjectItems),
                UnorderedElementsAre("ShotItem", "Third"));
    EXPECT_THAT(keysOf(analysis.item("Third")->linkedProjectItems),
                UnorderedElementsAre("ShotItem", "Second"));
    EXPECT_EQ(analysis.item("Third")->name, "Shot") << "the master clip's name replaces the item's";
}

TEST(FillProjectInfosItems, ItemWhoseMasterClipWasNeverReadKeepsItsOwnFields) {
    // Must exist before the analysis runs, since the message is logged while it is being built.
    LogCapture capture(QV_LOG_ERR);
    const Analysis analysis(clipItem("Lonely", "", "Lonely name", "missingMC") + rootBin({"Lonely"}));
    const auto item = analysis.item("Lonely");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Lonely name");
    EXPECT_TRUE(item->medias.empty());
    // A missing master clip is no reason to lose the item: it still gets its place in the bin.
    EXPECT_NE(item->binPosition.lock(), nullptr);
    bool logged = false;
    // Searches all captured messages, because other errors may be logged as well.
    for (const std::string& message : capture.messages())
        logged |= message == "Reference not Initialized : missingMC";
    EXPECT_TRUE(logged);
}

TEST(FillProjectInfosItems, MasterClipEffectsAndMarkers) {
    // The markers hang on the clip and the effects on the master clip, yet both have to arrive at
    // the project item, which itself refers only to the master clip.
    const std::string xml =
        media("M", "/m/a.mov", "", "") + mediaSource("VideoMediaSource", "S", "M") +
        clip("VideoClip", "C", "S", {ref("Markers", "Mk")}) +
        element("Markers", "ObjectID", "Mk",
                {"<ByGUID Version=\"1\">", "\t<Item Version=\"1\">", "\t\t" + ref("Second", "Mk1"),
                 "\t</Item>", "</ByGUID>"}) +
        element("Marker", "ObjectID", "Mk1", {valueOf("Content", "{\"mStartTime\":{\"ticks\":5}}")}) +
        masterClip("MC", "Effects", {"C"},
                   {ref("VideoComponentChain", "VC"), ref("AudioComponentChain", "AC")}) +
        element("VideoComponentChain", "ObjectID", "VC",
                {"<ComponentChain Version=\"3\">", "\t<Components Version=\"1\">",
                 "\t\t<Component Index=\"0\" ObjectRef=\"VF\"/>", "\t</Components>", "</ComponentChain>"}) +
        element("VideoFilterComponent", "ObjectID", "VF",
                {"<Component Version=\"7\">", "\t<Params Version=\"1\">",
                 "\t\t<Param Index=\"0\" ObjectRef=\"P1\"/>", "\t</Params>",
                 "\t" + valueOf("DisplayName", "Blur"), "\t" + valueOf("FilterMatchName", "AE.Blur"),
                 "</Component>"}) +
        element("VideoComponentParam", "ObjectID", "P1", {valueOf("Keyframes", "0,1;100,2;")}) +
        element("AudioComponentChain", "ObjectID", "AC",
                {"<ComponentChain Version=\"3\">", "\t<Components Version=\"1\">",
                 "\t\t<Component Index=\"0\" ObjectRef=\"AF\"/>", "\t</Components>", "</ComponentChain>"}) +
        element("AudioFilterComponent", "ObjectID", "AF",
                {"<Component Version=\"7\">", "\t" + valueOf("DisplayName", "Gain"),
                 "\t" + valueOf("MatchName", "audio.Gain"), "</Component>"}) +
        clipItem("Item", "", "x", "MC") + rootBin({"Item"});
    const Analysis analysis(xml);
    const auto item = analysis.item("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->hasMarkers);
    // Comes from the keyframes of the blur parameter; the audio effect has none.
    EXPECT_TRUE(item->hasKeyFrames);
    ASSERT_EQ(item->effects.size(), 2u);
    // Effects of the video chain come before those of the audio chain.
    EXPECT_EQ(item->effects[0].name, "Blur");
    EXPECT_EQ(item->effects[0].matchName, "AE.Blur");
    EXPECT_TRUE(item->effects[0].hasKeyFrames);
    // This effect has no FilterMatchName, so its MatchName is used, while the blur above is named
    // by its FilterMatchName.
    EXPECT_EQ(item->effects[1].matchName, "audio.Gain");
    EXPECT_FALSE(item->effects[1].hasKeyFrames);
}

TEST(FillProjectInfosItems, MulticamMasterClipShowsItsSequence) {
    // The clip's source is a sequence instead of a media file, so the item has to be linked to a
    // sequence record.
    const std::string xml =
        element("Sequence", "ObjectUID", "Seq", {nameLine("Cams")}) +
        sequenceSource("VideoSequenceSource", "SS", "Seq", {valueOf("OriginalDuration", "777")}) +
        clip("VideoClip", "C", "SS") +
        masterClip("MC", "Cams", {"C"}, {valueOf("Source.Monitor.Multicam.Enabled", "true")}) +
        clipItem("Item", "", "Cams", "MC") + rootBin({"Item"});
    const Analysis analysis(xml);
    const auto item = analysis.item("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isMulticamClip);
    EXPECT_FALSE(item->isMergedClip);
    const auto sequence = item->sequence.lock();
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(analysis.infos.idToSequenceInfos.at("Seq"), sequence);
    // The link has to work both ways: from the item to the sequence and back.
    EXPECT_EQ(sequence->projectItem.lock(), item);
    // The duration stands in the sequence source, not in the sequence element, and is copied over
    // to the sequence record.
    EXPECT_EQ(sequence->originalDuration, 777);
}

TEST(FillProjectInfosBins, BinsGetDecodedNamesAndPositions) {
    // Bin "rd" holds the clip and the bin "inner", which in turn holds the file shortcut. The clip
    // is also listed in a smart bin.
    const std::string xml =
        bin("BinProjectItem", "rd", "R&amp;D", {{0, "ShotItem"}, {1, "inner"}}) +
        bin("BinProjectItem", "inner", "a:b", {{0, "file"}}) + videoClipItem("Shot", "/m/shot.mov") +
        element("FileProjectItem", "ObjectUID", "file",
                {nameLine("notes &lt;1&gt;.txt"), valueOf("FullPath", "D:\\docs\\notes.txt")}) +
        bin("SmartBinProjectItem", "smart", "Recent", {{0, "ShotItem"}}) + rootBin({"rd", "smart"});
    const Analysis analysis(xml);
    EXPECT_FALSE(analysis.result.isError);
    const auto rd = analysis.infos.idToBinInfos.at("rd");
    // Names are stored with their XML entities decoded.
    EXPECT_EQ(rd->name, "R&D");
    EXPECT_EQ(rd->binPosition.lock()->parentBin.lock(), analysis.infos.idToBinInfos.at("root"));
    ASSERT_EQ(rd->children.size(), 2u);
    // A place in a bin refers either to a project item or to another bin, and isBin tells which of
    // the two links to follow.
    EXPECT_EQ(rd->children[0]->childProjectItem.lock(), analysis.item("ShotItem"));
    EXPECT_FALSE(rd->children[0]->isBin);
    EXPECT_TRUE(rd->children[1]->isBin);
    EXPECT_EQ(rd->children[1]->index, 1);
    EXPECT_EQ(rd->children[1]->childBin.lock(), analysis.infos.idToBinInfos.at("inner"));
    // A smart bin only shows items that live elsewhere, so its list is ignored and the clip keeps
    // its place in "rd".
    EXPECT_TRUE(analysis.infos.idToBinInfos.at("smart")->children.empty());

    const auto file = analysis.item("file");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isFileShortcut);
    EXPECT_EQ(file->name, "notes <1>.txt");
    // The shortcut's full path gets a media record of its own, with slashes in place of
    // backslashes.
    const auto notes = analysis.media("D:/docs/notes.txt");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isFileShortcut);
    EXPECT_THAT(keysOf(notes->projectItems), ElementsAre("file"));
}

TEST(FillProjectInfosBins, GapInIndicesIsAnErrorAndDropsTheLastChild) {
    // The indices go 0, 2, so the child at 2 is dropped and an error is reported. It is a style
    // item, which may be without a bin, so the analysis still comes to its end.
    const Analysis styleLast(bin("BinProjectItem", "b", "B", {{0, "ShotItem"}, {2, "style"}}) +
                             videoClipItem("Shot", "/m/shot.mov") +
                             clipItem("style", "", "Style", "", "StyleProjectItem") + rootBin({"b"}));
    EXPECT_TRUE(styleLast.result.isError);
    EXPECT_EQ(styleLast.result.messageText(), "Indices in Bin are not regular !!");
    EXPECT_EQ(styleLast.item("style")->binPosition.lock(), nullptr);

    // The same gap with an ordinary item at the end: once dropped it has no parent bin, and that
    // throws.
    EXPECT_EQ(runtimeErrorOf(bin("BinProjectItem", "b", "B", {{0, "ShotItem"}, {2, "other"}}) +
                             videoClipItem("Shot", "/m/shot.mov") + clipItem("other", "", "O", "") +
                             rootBin({"b"})),
              "binInfos : Child to Parent : Impossible to find parent Bin for project Item : other");
}

TEST(FillProjectInfosBins, ChildrenOutsideEveryBinThrow) {
    // The orphan exists as a bin, but the root does not list it.
    EXPECT_EQ(runtimeErrorOf(bin("BinProjectItem", "orphan", "O", {}) + rootBin({})),
              "binInfos : Child to Parent : Impossible to find parent Bin for bin : orphan");
    EXPECT_EQ(runtimeErrorOf(element("FileProjectItem", "ObjectUID", "f", {nameLine("x")}) + rootBin({})),
              "binInfos : Child to Parent : Impossible to find parent Bin for File Project Item : f");
    // Being listed in a smart bin is not enough, as that gives an item no parent.
    EXPECT_EQ(runtimeErrorOf(bin("SmartBinProjectItem", "smart", "S", {{0, "c"}}) +
                             clipItem("c", "", "C", "") + rootBin({"smart"})),
              "binInfos : Child to Parent : Impossible to find parent Bin for project Item : c");
    // Style items are the exception: one without a parent bin is accepted.
    EXPECT_EQ(runtimeErrorOf(clipItem("style", "", "S", "", "StyleProjectItem") + rootBin({})), "");
}
