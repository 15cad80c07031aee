/*
 * Checks the record tables of a project without reading any XML: finding or creating records by
 * key, the defaults of new records, the choice of reference key and the ownership of records that
 * point at each other. Code that fills these records relies on the defaults, because a value
 * absent from the project leaves them as they are.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A pointer to a get-or-create method, so that one check can serve tables with different record
// types.
template <typename T>
using Finder = std::shared_ptr<T> (ProjectInfos::*)(const qvUtf8String&);

// The finder files one default record per key, returns it again on later calls and copies no key into it.
template <typename T>
void expectFindOrCreate(Finder<T> find, std::map<qvUtf8String, std::shared_ptr<T>> ProjectInfos::*table) {
    ProjectInfos project;
    const std::shared_ptr<T> first = (project.*find)("key1");
    ASSERT_NE(first, nullptr);
    // Marks the first record, so that a later lookup returning a fresh one would be noticed.
    first->isUsed = true;

    EXPECT_EQ((project.*find)("key1"), first);
    EXPECT_TRUE(first->isUsed);
    // The empty string is a key like any other: it gets a record of its own, which does not carry
    // the mark.
    const std::shared_ptr<T> empty = (project.*find)("");
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty, first);
    EXPECT_FALSE(empty->isUsed);

    // Three lookups with two different keys must leave two entries, not three.
    const auto& filed = project.*table;
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(filed.at(""), empty);
    EXPECT_EQ(filed.at("key1"), first);
}

// Bins and transitions have no `isUsed`: they are checked on their own.
TEST(ProjectInfos, FindOrCreateFilesOneRecordPerKey) {
    expectFindOrCreate(&ProjectInfos::getOrCreateSequenceInfos, &ProjectInfos::idToSequenceInfos);
    expectFindOrCreate(&ProjectInfos::getOrCreateProjectItemInfos, &ProjectInfos::idToProjectItemInfos);
    expectFindOrCreate(&ProjectInfos::getOrCreateMediaInfos, &ProjectInfos::filePathToMediaInfos);

    ProjectInfos project;
    const auto bin = project.getOrCreateBinInfos("bin");
    bin->name = "Rushes";
    EXPECT_EQ(project.getOrCreateBinInfos("bin")->name, "Rushes");
    // Creating a record does not store its key in it; whoever fills the record has to set the id.
    EXPECT_EQ(bin->objectId, "");
    const auto transition = project.getOrCreateTransitionsInfos("");
    // The value does not fit in 32 bits, so a narrower field would fail the comparison below.
    transition->start = 254016000000;
    EXPECT_EQ(project.getOrCreateTransitionsInfos("")->start, 254016000000);
    EXPECT_EQ(project.idToBinInfos.size(), 1u);
    EXPECT_EQ(project.idToTransitionInfos.size(), 1u);
    // Finding a bin or a transition must not create entries in the other tables.
    EXPECT_TRUE(project.idToSequenceInfos.empty());
    EXPECT_TRUE(project.objectIDToTrackItemInfos.empty());
}

TEST(ProjectInfos, NewTrackItemLooksLikeAnItemWithoutAValidClip) {
    const TrackItemInfos item;
    // These three flags start as true, so a true value does not by itself show that a clip was
    // read.
    EXPECT_TRUE(item.isTimeRemap);
    EXPECT_TRUE(item.isSpeedReversed);
    EXPECT_TRUE(item.hasFrameHold);
    EXPECT_EQ(item.frameHold, 0);
    // Zero is a valid index, hence -1 for no selection.
    EXPECT_EQ(item.multicamSelectedTrackIndex, -1);

    EXPECT_EQ(item.position.value, std::make_pair(0.5, 0.5));
    EXPECT_EQ(item.anchorPoint.value, std::make_pair(0.5, 0.5));
    EXPECT_EQ(item.scaleHeight.value, 100.0);
    EXPECT_EQ(item.scaleWidth.value, 100.0);
    EXPECT_TRUE(item.uniformScale.value);
    EXPECT_EQ(item.opacity.value, 100.0);
    EXPECT_EQ(item.rotation.value, 0.0);
    EXPECT_EQ(item.blendMode.value, 0);
    EXPECT_FALSE(item.position.hasKeyframes || item.scaleHeight.hasKeyframes ||
                 item.uniformScale.hasKeyframes || item.opacity.hasKeyframes || item.blendMode.hasKeyframes);
}

TEST(ProjectInfos, DefaultsThatAreNotZero) {
    const SequenceInfos sequence;
    EXPECT_EQ(sequence.fieldType, 3);
    EXPECT_EQ(sequence.pixelAspectRatio.scale, 0.0f);
    EXPECT_EQ(sequence.pixelAspectRatio.numerator, 0);
    // The unset ratio is 0 over 1, so working it out gives 0 and never divides by zero.
    EXPECT_EQ(sequence.pixelAspectRatio.denominator, 1u);

    EXPECT_EQ(BinRelativeInfos().index, -1);

    const ProjectInfosOptions options;
    EXPECT_TRUE(options.getNestedSequencesInfos);
    EXPECT_TRUE(options.fillPrProIDs);
    EXPECT_FALSE(options.fromSeqList || options.qvWarpAllInfos || options.automaticTestMode);
}

TEST(ProjectInfos, ReferenceKeyIsTheNodeIdElseTheObjectId) {
    struct Case {
        const char* nodeId;
        const char* objectId;
        const char* key;
    };
    // The node id wins when both are present, as in "12" over "uid-1"; with neither, the key is
    // empty. Project items and track items must follow the same rule.
    for (const Case& c : std::vector<Case>{{"12", "uid-1", "12"}, {"", "uid-1", "uid-1"}, {"", "", ""}}) {
        ProjectItemInfos projectItem;
        projectItem.nodeId = c.nodeId;
        projectItem.objectId = c.objectId;
        TrackItemInfos trackItem;
        trackItem.nodeId = c.nodeId;
        trackItem.objectId = c.objectId;
        EXPECT_EQ(projectItem.referenceKey(), c.key);
        EXPECT_EQ(trackItem.referenceKey(), c.key);
    }
}

// Records point at each other in both directions, a sequence even at itself; only the tables own them.
TEST(ProjectInfos, TablesAloneOwnTheRecords) {
    auto project = std::make_unique<ProjectInfos>();
    // A weak_ptr<void> can watch a record of whatever type without keeping it alive.
    std::vector<std::weak_ptr<void>> records;
    {
        const auto sequence = project->getOrCreateSequenceInfos("seq");
        const auto projectItem = project->getOrCreateProjectItemInfos("item");
        const auto trackItem = std::make_shared<TrackItemInfos>();
        // Filed by hand, as the track item was made outside the project's tables.
        project->objectIDToTrackItemInfos["ti"] = trackItem;
        const auto transition = project->getOrCreateTransitionsInfos("tr");
        const auto bin = project->getOrCreateBinInfos("bin");
        const auto place = std::make_shared<BinRelativeInfos>();

        sequence->projectItem = projectItem;
        // The sequence is its own parent here: an owning link would keep it alive for good.
        sequence->parentSequences.push_back(sequence);
        sequence->video[0].trackItems[0] = trackItem;
        projectItem->sequence = sequence;
        projectItem->trackItems.push_back(trackItem);
        projectItem->binPosition = place;
        trackItem->projectItem_ref = projectItem;
        trackItem->tailTransition = transition;
        transition->inputTrackItem = trackItem;
        place->parentBin = bin;
        place->childProjectItem = projectItem;
        bin->children.push_back(place);
        bin->binPosition = place;
        records = {sequence, projectItem, trackItem, transition, bin, place};
    }

    // This local pointer keeps one record alive past the project, which the last check has to
    // allow for.
    const auto projectItem = project->idToProjectItemInfos.at("item");
    ASSERT_NE(projectItem->sequence.lock(), nullptr);
    // Emptying one table must end its records even though a project item still points at one.
    project->idToSequenceInfos.clear();
    EXPECT_EQ(projectItem->sequence.lock(), nullptr);

    project.reset();
    // Record 1 is the project item held by the local pointer. The others must be gone although
    // that item still links to some of them, which shows that its links do not own.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].expired(), i != 1) << "record " << i;
}

} // namespace
