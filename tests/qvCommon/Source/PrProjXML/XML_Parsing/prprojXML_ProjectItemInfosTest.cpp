/*
 * Feeds short XML snippets for bins, files and clip-like items to the project item readers and
 * checks the records that appear in the maps of ProjectInfosXML. Most tests go through readItems,
 * which registers the readers and returns the filled project, and then use recordOf to find a
 * record by map and id. Tests that need a record in place before reading, or that inspect the
 * registered list itself, build the project and list by hand. References between records are weak,
 * so they are locked and compared with the pointer held in the map. Where a line can't be stored,
 * the exact log text is part of the expected behaviour.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ProjectItemInfos.h"

#include "PrProjXML/XML_Parsing/BinProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/FileProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using dmtest::element;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::Pair;

namespace {

// fillPrProIDs is handed on to readWith. With false, the ID lines are left unread and prProID
// stays empty, which WithoutPrProIDsNoItemReadsItsID relies on.
std::shared_ptr<ProjectInfosXML> readItems(const std::string& xml, bool fillPrProIDs = true) {
    return dmtest::readWith({prprojXML::addAllProjectItemInfosToList}, xml, fillPrProIDs);
}

// Produces the form the bin reader accepts, with no blank before the closing slash; item(2, "c")
// gives <Item Index="2" ObjectURef="c"/>. Adding a blank there would make the reader reject the
// line, as blankBeforeClose shows further down.
std::string item(int index, const std::string& id) {
    return "<Item Index=\"" + std::to_string(index) + "\" ObjectURef=\"" + id + "\"/>";
}

TEST(ProjectItemInfos, BinKindsAndFields) {
    struct Case {
        const char* element;
        bool isRoot;
        bool isSmartBin;
    };
    // The three elements land in the same map, binProjectItemsInfos, so the two flags are what
    // tells a root, a plain bin and a smart bin apart afterwards.
    const Case cases[] = {{"RootProjectItem", true, false},
                          {"BinProjectItem", false, false},
                          {"SmartBinProjectItem", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The ID sits inside a nested Node while Name does not, so child lines must be recognised
        // at either depth. The items are written in the order 2, 0, 1 and expected as 0, 1, 2: the
        // record keeps them sorted by index, not in file order.
        const auto project = readItems(
            element(c.element, "ObjectUID", "b1",
                    {"<ProjectItem Version=\"1\">", "\t<Node Version=\"1\">", "\t\t<ID>1000015</ID>",
                     "\t</Node>", "\t<Name>Carpeta</Name>", "</ProjectItem>", "<Items Version=\"1\">",
                     item(2, "c"), item(0, "a"), item(1, "b"), "</Items>"}));
        const auto bin = recordOf<BinProjectItemXMLInfos>(project->binProjectItemsInfos, "b1");
        // A missing record ends the whole test here, including the remaining cases of the loop,
        // because the lines below dereference the pointer.
        ASSERT_NE(bin, nullptr);
        EXPECT_TRUE(bin->initialised);
        EXPECT_EQ(bin->isRoot, c.isRoot);
        EXPECT_EQ(bin->isSmartBin, c.isSmartBin);
        EXPECT_EQ(bin->prProID, "1000015");
        EXPECT_EQ(bin->name, "Carpeta");
        EXPECT_THAT(bin->items, ElementsAre(Pair(0, "a"), Pair(1, "b"), Pair(2, "c")));
    }
}

// Covers what happens to a bin's child lines when the index is taken, unreadable or too large, or
// when the line doesn't have the expected shape. The capture is created before reading so that the
// reader's messages are recorded.
TEST(ProjectItemInfos, BinChildLinesThatCannotBeStored) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const std::string noRef = "<Item Index=\"4\" Ref=\"z\"/>";
    const std::string blankBeforeClose = "<Item Index=\"5\" ObjectURef=\"z\" />";
    // The closing "<Items Version=\"1\">" line begins like an Item line but must give neither an
    // entry nor a message, so the marker has to tell Item from Items.
    const auto project = readItems(
        element("BinProjectItem", "ObjectUID", "b1",
                {item(0, "a"), item(0, "dup"), "<Item Index=\"x\" ObjectURef=\"bad1\"/>",
                 "<Item Index=\"y\" ObjectURef=\"bad2\"/>", "<Item Index=\"7ab\" ObjectURef=\"seven\"/>",
                 "<Item Index=\"\" ObjectURef=\"empty\"/>", noRef, blankBeforeClose,
                 "<Item Index=\"99999999999\" ObjectURef=\"big\"/>", "<Items Version=\"1\">"}));
    const auto bin = recordOf<BinProjectItemXMLInfos>(project->binProjectItemsInfos, "b1");
    // An index that can't be converted is stored as -1. So "x" takes -1, and "y" and 99999999999,
    // which overflows an int, then collide with it and are dropped. "7ab" converts to 7 because
    // the digits before the letters count. For a repeated index the first entry wins, so "a" stays
    // and "dup" is lost.
    EXPECT_THAT(bin->items, ElementsAre(Pair(-1, "bad1"), Pair(0, "a"), Pair(7, "seven")));

    const std::string convert =
        "When getting projectItem index from Bin ProjectItem - Impossible to convert index to Str. Str : ";
    const std::string missing =
        "Impossible to get Value and Index from Item tag in Bin Item : b1 - line : \t\t";
    const auto lines = dmtest::loggedLines();
    std::vector<std::string> messages;
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, "ERR");
        EXPECT_EQ(line.function, "fillRootOrBinProjectItemTag");
        messages.push_back(line.message);
    }
    // Messages follow the order of the child lines. "y" and 99999999999 give two each, first the
    // failed conversion and then the duplicate, and the duplicate message shows the text from the
    // file, not the -1 used as key. An empty index counts as a missing value, not as a failed
    // conversion, so it stores nothing under -1.
    EXPECT_THAT(messages,
                ElementsAre("Bin has several items with same index !! Index : 0 - Bin ID : b1",
                            convert + "x Bin ID : b1", convert + "y Bin ID : b1",
                            "Bin has several items with same index !! Index : y - Bin ID : b1",
                            missing + "<Item Index=\"\" ObjectURef=\"empty\"/>", missing + noRef,
                            missing + blankBeforeClose, convert + "99999999999 Bin ID : b1",
                            "Bin has several items with same index !! Index : 99999999999 - Bin ID : b1"));
}

TEST(ProjectItemInfos, FileItemFields) {
    // The second, empty FullPath line must not wipe the path read from the first one.
    const auto project =
        readItems(element("FileProjectItem", "ObjectUID", "f1",
                          {"<ID>17</ID>", "<Name>notes.txt</Name>",
                           "<FullPath>C:\\Docs\\notes.txt</FullPath>", "<FullPath></FullPath>"}));
    const auto file = recordOf<FileProjectItemXMLInfos>(project->fileProjectItemsInfos, "f1");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->initialised);
    EXPECT_EQ(file->prProID, "17");
    EXPECT_EQ(file->name, "notes.txt");
    EXPECT_EQ(file->fullPath, "C:\\Docs\\notes.txt");
}

TEST(ProjectItemInfos, ClipStyleAndPresetItems) {
    struct Case {
        const char* element;
        bool isStyle;
        bool isPreset;
    };
    // Clip, style and preset items share clipProjectItemsInfos and the same child lines; isStyle
    // and isPreset are the sole difference, and both are false for a plain clip item.
    const Case cases[] = {{"ClipProjectItem", false, false},
                          {"StyleProjectItem", true, false},
                          {"PresetProjectItem", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const auto project =
            readItems(element(c.element, "ObjectUID", "p1",
                              {"<ID>1000007</ID>", "<Name>video maquetas</Name>",
                               "<BE.Project.ReferenceClip>true</BE.Project.ReferenceClip>",
                               "<Column.PropertyText.Label>Take 2</Column.PropertyText.Label>",
                               "<MasterClip ObjectURef=\"mc1\"/>"}));
        const auto clipItem = recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "p1");
        ASSERT_NE(clipItem, nullptr);
        EXPECT_TRUE(clipItem->initialised);
        EXPECT_EQ(clipItem->isStyle, c.isStyle);
        EXPECT_EQ(clipItem->isPreset, c.isPreset);
        EXPECT_EQ(clipItem->prProID, "1000007");
        EXPECT_EQ(clipItem->name, "video maquetas");
        EXPECT_TRUE(clipItem->beProjectReferenceClip);
        EXPECT_EQ(clipItem->columnPropertyTextLabel, "Take 2");
        // The snippet has no MasterClip element with this id, just the reference to it. The
        // reference itself creates the record in masterClipsInfos, and the item must point at that
        // very object.
        EXPECT_EQ(clipItem->masterClip.lock(),
                  recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc1"));
    }
}

// Each of the three record kinds has an ID line here, and the final false turns their reading off.
// An empty prProID therefore means the ID was skipped, not that it was absent.
TEST(ProjectItemInfos, WithoutPrProIDsNoItemReadsItsID) {
    const auto project = readItems(element("BinProjectItem", "ObjectUID", "b1", {"<ID>1</ID>"}) +
                                       element("FileProjectItem", "ObjectUID", "f1", {"<ID>2</ID>"}) +
                                       element("ClipProjectItem", "ObjectUID", "p1", {"<ID>3</ID>"}),
                                   false);
    EXPECT_EQ(recordOf<BinProjectItemXMLInfos>(project->binProjectItemsInfos, "b1")->prProID, "");
    EXPECT_EQ(recordOf<FileProjectItemXMLInfos>(project->fileProjectItemsInfos, "f1")->prProID, "");
    EXPECT_EQ(recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "p1")->prProID, "");
}

// The link runs both ways, but with different rules. A clip item keeps the last master clip it
// names, while each MasterClip line adds the item to the list of the master clip named there. p1
// names mc1 and then mc2, so it ends up pointing at mc2, yet mc1 still lists p1 ahead of p2.
TEST(ProjectItemInfos, MasterClipPlaceholderListsEveryItemReferenceLine) {
    const auto project =
        readItems(element("ClipProjectItem", "ObjectUID", "p1",
                          {"<MasterClip ObjectURef=\"mc1\"/>", "<MasterClip ObjectURef=\"mc2\"/>"}) +
                  element("ClipProjectItem", "ObjectUID", "p2", {"<MasterClip ObjectURef=\"mc1\"/>"}));
    const auto p1 = recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "p1");
    const auto p2 = recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "p2");
    const auto mc1 = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc1");
    const auto mc2 = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc2");
    ASSERT_NE(mc1, nullptr);
    ASSERT_NE(mc2, nullptr);
    // mc1 exists because it was referenced. No element of its own was read, so it must not be
    // marked as initialised.
    EXPECT_FALSE(mc1->initialised);
    EXPECT_EQ(p1->masterClip.lock(), mc2);
    // The size is asserted, not just expected, because the next lines index into the vector.
    ASSERT_EQ(mc1->clipProjectItems.size(), 2u);
    EXPECT_EQ(mc1->clipProjectItems[0].lock(), p1);
    EXPECT_EQ(mc1->clipProjectItems[1].lock(), p2);
    ASSERT_EQ(mc2->clipProjectItems.size(), 1u);
    EXPECT_EQ(mc2->clipProjectItems[0].lock(), p1);
}

// A record may be referenced before its element appears. Reading the element has to fill the
// existing object in place; a new object would leave earlier weak references pointing at a record
// that is never filled. The pointer taken before reading and the map size of 1 check both sides of
// this.
TEST(ProjectItemInfos, ParentStylePlaceholderIsFilledByItsElement) {
    auto project = std::make_shared<ProjectInfosXML>();
    const auto placeholder =
        project->getOrCreateInMap<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "s1");
    std::vector<XML_TAG_PROCESSED> list;
    prprojXML::addAllProjectItemInfosToList(project, list);
    // A failed read stops the test, since the checks below would then say nothing about the
    // placeholder.
    ASSERT_FALSE(
        dmtest::streamXML(element("StyleProjectItem", "ObjectUID", "s1", {"<Name>Look</Name>"}), list)
            .isError);
    EXPECT_TRUE(placeholder->initialised);
    EXPECT_TRUE(placeholder->isStyle);
    EXPECT_EQ(placeholder->name, "Look");
    EXPECT_EQ(project->clipProjectItemsInfos.size(), 1u);
}

TEST(ProjectItemInfos, TableRowsAndRegistration) {
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> list;
    prprojXML::addAllProjectItemInfosToList(project, list);
    // The list starts empty, so the rows are expected from position 0 and in this order. The blank
    // that ends each opening marker keeps it from matching a longer element name with the same
    // beginning.
    dmtest::expectRows(list, 0,
                       {{"<RootProjectItem ", "</RootProjectItem>", "ObjectUID=\"", 0},
                        {"<BinProjectItem ", "</BinProjectItem>", "ObjectUID=\"", 1},
                        {"<ClipProjectItem ", "</ClipProjectItem>", "ObjectUID=\"", 0},
                        {"<FileProjectItem ", "</FileProjectItem>", "ObjectUID=\"", 0},
                        {"<StyleProjectItem ", "</StyleProjectItem>", "ObjectUID=\"", 1},
                        {"<SmartBinProjectItem ", "</SmartBinProjectItem>", "ObjectUID=\"", 2},
                        {"<PresetProjectItem ", "</PresetProjectItem>", "ObjectUID=\"", 2}},
                       project);
    // The table has seven rows, 0 to 6, so 7 is the first index past the end and -1 the first one
    // before it.
    dmtest::expectUnknownRows([&](int row) { return prprojXML::getProjectItemInfos(project, row); }, {7, -1});
}

} // namespace
