/*
 * Builds chains of nested sequences in memory and checks how a graphic's track item is recorded on
 * every project item below a start sequence. The walk goes from a sequence's track items to their
 * project items and on to the sequences these show. Sequences that are shared must be handled
 * once, while cycles and chains that are too deep must end with an error.
 */
#include "PrProjXML/Analysis/prprojXMLGraphicRefs.h"
#include "PrProjXML/Analysis/ProjectItemInfos.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Holds shared pointers to all records, because track items refer to their project item only
// weakly. The chain has to stay alive for as long as the walk and the checks need it.
struct Chain {
    std::vector<std::shared_ptr<SequenceInfos>> sequences;
    std::vector<std::shared_ptr<ProjectItemInfos>> items;
    std::vector<std::shared_ptr<TrackItemInfos>> trackItems;
};

// Adds to `sequence`'s first video track `count` track items showing one project item that shows `shown`.
void addItemsShowing(Chain& chain, SequenceInfos& sequence, const std::shared_ptr<SequenceInfos>& shown,
                     int count) {
    auto projectItem = std::make_shared<ProjectItemInfos>();
    projectItem->sequence = shown;
    chain.items.push_back(projectItem);
    // All of these track items share one project item, so an item visited once per track item
    // would collect the graphic several times.
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<TrackItemInfos>();
        item->projectItem_ref = projectItem;
        chain.trackItems.push_back(item);
        sequence.video[0].trackItems[static_cast<int>(sequence.video[0].trackItems.size())] = item;
    }
}

// `depth` sequences, each showing the next one through `fanOut` track items.
Chain makeChain(int depth, int fanOut) {
    Chain chain;
    for (int i = 0; i < depth; ++i)
        chain.sequences.push_back(std::make_shared<SequenceInfos>());
    // The last sequence shows nothing, so a chain of n sequences has n - 1 project items, and item
    // i sits between sequence i and i + 1.
    for (int i = 0; i + 1 < depth; ++i)
        addItemsShowing(chain, *chain.sequences[i], chain.sequences[i + 1], fanOut);
    return chain;
}

// Returns an empty string if the walk ends normally. The graphic is a temporary, as only the error
// matters here.
std::string errorOf(const std::shared_ptr<SequenceInfos>& start) {
    try {
        AddGraphicTrackItemRef_To_AllSeqProjectItem(0, start, std::make_shared<TrackItemInfos>());
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(GraphicRefs, SharedNestingIsWalkedOnceAndEveryItemGetsTheGraphicOnce) {
    // 60 levels of two clips each: 2^59 paths if every path were followed.
    const Chain chain = makeChain(60, 2);
    const auto graphic = std::make_shared<TrackItemInfos>();
    AddGraphicTrackItemRef_To_AllSeqProjectItem(0, chain.sequences[0], graphic);
    for (const auto& item : chain.items) {
        ASSERT_EQ(item->graphicTrackItemRefs.size(), 1u);
        EXPECT_EQ(item->graphicTrackItemRefs[0].lock(), graphic);
    }
    EXPECT_TRUE(chain.trackItems[0]->isAEgraphicRefComponent);
    EXPECT_TRUE(chain.trackItems[1]->isAEgraphicRefComponent);
    // Track items are stored level by level, two for each, so index 2 is the first one of the
    // second level.
    EXPECT_FALSE(chain.trackItems[2]->isAEgraphicRefComponent) << "only the first level is flagged";
}

TEST(GraphicRefs, CyclesAndTooDeepNestingEndWithTheRecursionError) {
    Chain cycle = makeChain(3, 1);
    // Closes the loop by letting the third sequence show the first one again.
    addItemsShowing(cycle, *cycle.sequences[2], cycle.sequences[0], 1);
    EXPECT_EQ(errorOf(cycle.sequences[0]), "ERROR Graphic RECURSIVITY");

    Chain selfShowing = makeChain(1, 1);
    addItemsShowing(selfShowing, *selfShowing.sequences[0], selfShowing.sequences[0], 1);
    EXPECT_EQ(errorOf(selfShowing.sequences[0]), "ERROR Graphic RECURSIVITY");

    // With 1001 sequences the last one lies 1000 nestings down and is accepted, and one more is
    // refused. The temporary chain lives until the end of the full expression, so its records
    // outlast the walk.
    EXPECT_EQ(errorOf(makeChain(1001, 1).sequences[0]), "");
    EXPECT_EQ(errorOf(makeChain(1002, 1).sequences[0]), "ERROR Graphic RECURSIVITY");
}

// The merged item still receives the graphic itself, but the walk does not go on into the sequence
// it shows, so the item below gets nothing.
TEST(GraphicRefs, MergedClipsAreNotEntered) {
    Chain chain = makeChain(3, 1);
    chain.items[0]->isMergedClip = true;
    AddGraphicTrackItemRef_To_AllSeqProjectItem(0, chain.sequences[0], std::make_shared<TrackItemInfos>());
    EXPECT_EQ(chain.items[0]->graphicTrackItemRefs.size(), 1u);
    EXPECT_TRUE(chain.items[1]->graphicTrackItemRefs.empty());
}
