/*
 * Checks the bare state of FixProject and the two helpers that the reader and the planners build
 * on. The per-kind tables have one slot for each action kind and are indexed by it, groups are
 * created on first use, and getBindingKey tells which record of the project an action belongs to.
 */
#include "PrProjXML/Fix/FixProject.h"

#include "PrProjXML/Fix/ReplaceAction.h"

#include <gtest/gtest.h>

namespace {

TEST(FixProject, FreshStateHoldsNoActionAndThreeDefaultGlobalRecords) {
    const FixProject fix;

    EXPECT_TRUE(fix.groupKeyToActions.empty());
    EXPECT_EQ(fix.idToAction.size(), kPrProjActionKindCount);
    EXPECT_EQ(fix.tagToAction.size(), kPrProjActionKindCount);
    EXPECT_EQ(fix.actionKindPresent, std::vector<bool>(kPrProjActionKindCount, false));
    EXPECT_EQ(fix.globalActionRequested, std::vector<bool>(FixProject::kGlobalActionCount, false));
    ASSERT_EQ(fix.globalActions->size(), FixProject::kGlobalActionCount);
    for (const auto& global : *fix.globalActions) {
        EXPECT_FALSE(global->success);
        EXPECT_EQ(global->id, noActionKind);
        EXPECT_EQ(global->itemType, itemType_unset);
    }
    // The count is one past the last valid kind, so at() must throw for it. This pins the size of
    // the table as well as its content.
    EXPECT_THROW(fix.actionKindPresent.at(kPrProjActionKindCount), std::out_of_range);
}

TEST(FixProject, GetOrCreateActionMakesTenSeparateListsOncePerKey) {
    FixProject fix;
    // The first call creates the group with an empty list per kind. A later call with the same key
    // must return the same object, or the actions already collected under it would be lost.
    const auto group = fix.getOrCreateAction("g");

    ASSERT_EQ(group->size(), kPrProjActionKindCount);
    group->at(fixSubclip)->push_back(std::make_shared<PrProjAction>());
    EXPECT_EQ(fix.getOrCreateAction("g"), group);
    EXPECT_EQ(group->at(fixSubclip)->size(), 1u);
    // The action went into the slot of one kind, so the others must still be empty. Slots sharing
    // one list would fail here.
    EXPECT_TRUE(group->at(replaceMediaPath)->empty());
    EXPECT_NE(fix.getOrCreateAction("other"), group);
    EXPECT_EQ(fix.groupKeyToActions.size(), 2u);
}

TEST(FixProject, BindingKeyIsTheItemIdOrTheInputPathOfAReplacementWithoutItem) {
    // Without a project item the itemID is a mere placeholder, so the key is the input path and
    // the text "noProjectItem" is ignored.
    ReplaceAction byPath;
    byPath.id = replaceMediaPath;
    byPath.itemType = itemType_noProjectItem;
    byPath.itemID = "noProjectItem";
    byPath.inputFile = "/m/a.mov";
    EXPECT_EQ(FixProject::getBindingKey(byPath), "/m/a.mov");

    byPath.inputFile = "";
    EXPECT_EQ(FixProject::getBindingKey(byPath), "");

    PrProjAction byId;
    byId.itemType = itemType_trackItem;
    byId.itemID = "42";
    EXPECT_EQ(FixProject::getBindingKey(byId), "42");

    // Only a replacement carries a path: any other kind without item has nothing to bind to.
    PrProjAction notReplace;
    notReplace.id = fixSubclip;
    notReplace.itemType = itemType_noProjectItem;
    notReplace.itemID = "x";
    EXPECT_EQ(FixProject::getBindingKey(notReplace), "");
}

} // namespace
