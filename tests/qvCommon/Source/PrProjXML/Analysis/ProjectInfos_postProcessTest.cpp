/*
 * Exercises the pass over ProjectInfos that derives values once its records are filled: rates and
 * frame counts, image sequence flags, bin paths, links between parent and child sequences, and
 * references to graphic track items. All but one of the tests build the records by hand; the bin
 * path test parses XML. Records refer to each other through pointers, so a test wires them up
 * first, calls postProcessFunction and then reads the same objects. The bin cycle test calls the
 * path walk directly, on a thread with a small stack.
 */
#include "qvCommon/Source/PrProjXML/ProjectAnalysisXML.h"

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace dmtest;

namespace {

// A sequence whose first video track holds `items`, filed in `infos` under `id`.
std::shared_ptr<SequenceInfos> addSequence(ProjectInfos& infos, const std::string& id,
                                           const std::vector<std::shared_ptr<TrackItemInfos>>& items,
                                           bool onAudio = false) {
    auto sequence = infos.getOrCreateSequenceInfos(id);
    sequence->ID = id;
    // With onAudio the items go on the first audio track instead.
    TrackInfos& track = onAudio ? sequence->audio[0] : sequence->video[0];
    // The size is read before the new entry is added, so the keys run 0, 1, 2 in list order.
    for (const auto& item : items)
        track.trackItems[static_cast<int>(track.trackItems.size())] = item;
    return sequence;
}

// A track item showing a project item that shows `shown` (none when null).
std::shared_ptr<TrackItemInfos> itemShowing(ProjectInfos& infos, const std::string& id,
                                            const std::shared_ptr<SequenceInfos>& shown) {
    // Registers the item under its id and the project item under "pi-" plus that id, which is how
    // tests find them again. Placing the item on a track is left to the caller.
    auto item = std::make_shared<TrackItemInfos>();
    item->objectId = id;
    infos.objectIDToTrackItemInfos[id] = item;
    auto projectItem = infos.getOrCreateProjectItemInfos("pi-" + id);
    projectItem->objectId = "pi-" + id;
    projectItem->sequence = shown;
    item->projectItem_ref = projectItem;
    return item;
}

// Runs `work` on a thread whose stack is far smaller than a walk of the 10000 levels needs.
void onSmallStack(const std::function<void()>& work) {
    // The non-const copy can be passed as void*. It outlives the thread because of the join below.
    // The work must catch its own exceptions, as one leaving the thread function would end the
    // process.
    std::function<void()> task = work;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // On failure the assertion returns from this helper alone, not from the calling test.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* run) -> void* {
                      (*static_cast<std::function<void()>*>(run))();
                      return nullptr;
                  },
                  &task),
              0);
    pthread_attr_destroy(&attributes);
    // Waiting here lets callers read results that the work stored by reference.
    pthread_join(thread, nullptr);
}

} // namespace

TEST(PostProcessRates, RatesAndFrameCountsFromTicks) {
    struct Case {
        const char* name;
        int64_t frameTicks;
        int64_t sampleTicks;
        int64_t durationTicks;
        double timebaseFile;
        int64_t fps;
        int64_t sampleRate;
        int64_t durationFile;
    };
    // Ticks in one frame at 30000/1001 fps. Multiplying before dividing keeps the integer
    // arithmetic from losing the fraction.
    const int64_t ntsc = kTicksPerSecond * 1001 / 30000;
    // The whole-number rate is cut off, not rounded: 29.97 gives 29. Where frame ticks exist, the
    // duration counts frames, 300 in the second row even though a sample rate is present. Without
    // them it counts samples: 2 seconds at 48000 give 96000. Zero or negative ticks yield zeros.
    const std::vector<Case> cases = {
        {"25 fps", kTicksPerSecond / 25, 0, 250 * (kTicksPerSecond / 25), 25.0, 25, 0, 250},
        {"29.97 fps with 48 kHz", ntsc, kTicksPerSecond / 48000, 300 * ntsc, 30000.0 / 1001.0, 29, 48000,
         300},
        {"48 kHz audio only", 0, kTicksPerSecond / 48000, 2 * kTicksPerSecond, 0.0, 0, 48000, 96000},
        {"no ticks", 0, 0, 1000, 0.0, 0, 0, 0},
        {"negative frame ticks", -5, 0, 1000, 0.0, 0, 0, 0},
        {"negative sample ticks", 0, -7, 1000, 0.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectInfos infos;
        auto media = infos.getOrCreateMediaInfos("/m.mov");
        media->timebaseFileTicks = c.frameTicks;
        media->sampleRateTicks = c.sampleTicks;
        media->durationFileTicks = c.durationTicks;
        infos.postProcessFunction();
        EXPECT_DOUBLE_EQ(media->timebaseFile, c.timebaseFile);
        EXPECT_EQ(media->timebaseFileFps, c.fps);
        EXPECT_EQ(media->sampleRate, c.sampleRate);
        EXPECT_EQ(media->durationFile, c.durationFile);
    }
}

TEST(PostProcessRates, ImageSequenceReachesItsItemsThatAreNoStills) {
    ProjectInfos infos;
    auto media = infos.getOrCreateMediaInfos("/seq/f_001.png");
    media->isImageSequence = true;
    auto moving = infos.getOrCreateProjectItemInfos("moving");
    auto still = infos.getOrCreateProjectItemInfos("still");
    still->isStillImage = true;
    // The flag travels from the media to the project items listed here, and a still image is left
    // out even though its media is a sequence.
    media->projectItems = {moving, still};
    infos.postProcessFunction();
    EXPECT_TRUE(moving->isImageSequence);
    EXPECT_FALSE(still->isImageSequence);
}

TEST(PostProcessStart, UnknownSequenceOfTheListThrows) {
    ProjectInfos infos;
    addSequence(infos, "known", {});
    infos.options.fromSeqList = true;
    // "known" resolves, so the exception has to come from the second entry, whose id ends the
    // message.
    infos.options.seqList = {"known", "ghost"};
    try {
        infos.postProcessFunction();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ERROR - Impossible to find sequenceID in idToSequenceInfos : ghost");
    }
    // An empty list is accepted although fromSeqList is still set, and so is a second run over the
    // same records.
    infos.options.seqList.clear();
    EXPECT_NO_THROW(infos.postProcessFunction());
}

TEST(PostProcessBins, PathsListTheBinsBelowTheRootSanitised) {
    // DeepItem lies in "inner", which lies in "rd", so its path reads from the outermost bin
    // inwards, joined by a slash. The colon of "a:b" is dropped, while the ampersand stays.
    // TopItem sits directly in the root bin, which adds no name, so its path is empty.
    const std::string xml = bin("BinProjectItem", "rd", "R&amp;D", {{0, "inner"}, {1, "OuterItem"}}) +
                            bin("BinProjectItem", "inner", "a:b", {{0, "DeepItem"}}) +
                            videoClipItem("Outer", "/m/outer.mov") + videoClipItem("Deep", "/m/deep.mov") +
                            videoClipItem("Top", "/m/top.mov") + rootBin({"rd", "TopItem"});
    Analysis analysis(xml);
    analysis.infos.postProcessFunction();
    EXPECT_EQ(analysis.item("DeepItem")->binPath, "R&D/ab");
    EXPECT_EQ(analysis.item("OuterItem")->binPath, "R&D");
    EXPECT_EQ(analysis.item("TopItem")->binPath, "");
}

TEST(PostProcessBins, ParentCycleEndsAtTheFirstBinMetAgainOnASmallStack) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> parents; // bin, its parent bin
        std::string start;
        std::string metAgain;
    };
    // The error names the first bin reached twice, which need not be the start. From x the walk
    // goes a, b, c and back to a, so "a" is reported.
    const std::vector<Case> cases = {
        {"two bins", {{"a", "b"}, {"b", "a"}}, "a", "a"},
        {"its own parent", {{"self", "self"}}, "self", "self"},
        {"entered from outside", {{"x", "a"}, {"a", "b"}, {"b", "c"}, {"c", "a"}}, "x", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectInfos infos;
        // Holds an owner for each position record until the case is finished, so none disappears
        // during the walk.
        std::vector<std::shared_ptr<BinRelativeInfos>> positions;
        for (const auto& [child, parent] : c.parents) {
            auto bin = infos.getOrCreateBinInfos(child);
            bin->objectId = child;
            infos.getOrCreateBinInfos(parent)->objectId = parent;
            positions.push_back(std::make_shared<BinRelativeInfos>());
            positions.back()->parentBin = infos.getOrCreateBinInfos(parent);
            bin->binPosition = positions.back();
        }
        LogCapture capture(QV_LOG_ERR);
        std::string thrown;
        // The exception is caught inside the thread and its text carried out through the captured
        // string.
        onSmallStack([&]() {
            try {
                infos.getFullFilteredBinPathRecursively(0, infos.getOrCreateBinInfos(c.start));
            } catch (const std::runtime_error& error) {
                thrown = error.what();
            }
        });
        EXPECT_EQ(thrown, "Recursivity Infiity Loop getFullFilteredBinPathRecursively - Bin Object ID : " +
                              c.metAgain);
        // One log line is expected in all, with the exception's text behind an "ERROR - " prefix.
        EXPECT_EQ(
            capture.messages(),
            std::vector<std::string>{
                "ERROR - Recursivity Infiity Loop getFullFilteredBinPathRecursively - Bin Object ID : " +
                c.metAgain});
    }
}

TEST(PostProcessTree, ChildrenAreListedOncePerShowingItemAndMergedClipsAreLeftOut) {
    ProjectInfos infos;
    auto nested = addSequence(infos, "nested", {});
    auto merged = addSequence(infos, "merged", {});
    auto parent =
        addSequence(infos, "parent", {itemShowing(infos, "v1", nested), itemShowing(infos, "v2", merged)});
    // addSequence fills a single track, so the audio item is added by hand. It shows "nested" a
    // second time, which makes the parent list that child twice, once for v1 and once for a1.
    parent->audio[0].trackItems[0] = itemShowing(infos, "a1", nested);
    // The mark sits on the project item and not on the sequence; it keeps "merged" out of the tree
    // although v2 shows it.
    infos.idToProjectItemInfos.at("pi-v2")->isMergedClip = true;
    infos.postProcessFunction();
    // Has to hold before the two entries are indexed.
    ASSERT_EQ(parent->childrenSequence.size(), 2u);
    EXPECT_EQ(parent->childrenSequence[0].lock(), nested);
    EXPECT_EQ(parent->childrenSequence[1].lock(), nested);
    EXPECT_EQ(nested->parentSequences.size(), 2u);
    EXPECT_TRUE(merged->parentSequences.empty());
}

TEST(PostProcessGraphics, GraphicItemReachesTheItemsOfItsSequenceAndBelow) {
    ProjectInfos infos;
    auto deepest = addSequence(infos, "deepest", {});
    auto deepItem = itemShowing(infos, "deep", nullptr);
    // Builds the lower level: g1 in "graphic" shows "deepest", which holds this item.
    deepest->video[0].trackItems[0] = deepItem;
    auto graphic = addSequence(infos, "graphic", {itemShowing(infos, "g1", deepest)});
    auto graphicItem = itemShowing(infos, "G", nullptr);
    EffectInfos effect;
    // The empty weak pointer stands beside a valid dependency, to show that it is logged and the
    // valid one still handled.
    effect.sequenceDeps = {graphic, std::weak_ptr<SequenceInfos>()};
    graphicItem->effects = {effect};
    auto audioOnly = itemShowing(infos, "A", nullptr);
    audioOnly->effects = {effect};
    addSequence(infos, "main", {graphicItem});
    // Carries the same effect on an audio track. If it were handled, the project items below would
    // hold a second reference and a null message for clip A would be possible too.
    addSequence(infos, "audio", {audioOnly}, true);

    LogCapture capture(QV_LOG_ERR);
    infos.postProcessFunction();
    const auto g1 = infos.objectIDToTrackItemInfos.at("g1");
    // The flag stops at items directly inside the graphic sequence, whereas the reference back to
    // G also reaches the project item one level further down.
    EXPECT_TRUE(g1->isAEgraphicRefComponent);
    EXPECT_FALSE(deepItem->isAEgraphicRefComponent);
    for (const char* key : {"pi-g1", "pi-deep"}) {
        const auto& refs = infos.idToProjectItemInfos.at(key)->graphicTrackItemRefs;
        ASSERT_EQ(refs.size(), 1u) << key;
        EXPECT_EQ(refs[0].lock(), graphicItem) << "the audio track's effect is not looked at";
    }
    // Counts exact matches for clip G, so other errors do not matter but a repeated message would
    // fail the test.
    int nullLines = 0;
    for (const std::string& message : capture.messages())
        nullLines += message == "A nullptr Sequence is set as sequenceDependencies on effect for clip : G";
    EXPECT_EQ(nullLines, 1);
}
