/*
 * Checks which media and file items getMediaToReplace registers for path replacements, and when it
 * settles an action by itself. An action bound to a project item is matched by path against the
 * media of the item's clips, while one bound straight to a medium or a file item registers that
 * record. Registration leaves the action's success flag false, and the planner sets it only where
 * the media already have the output path.
 */
#include "PrProjXML/Fix/FixMediaPlanner.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Item "item" over clips "a" and "b"; a file item "file"; a medium "lone" on no item.
std::string mediaProject() {
    // The path of "b" is stored encoded twice and with a parent step. Decoding "&amp;amp;" once
    // gives "&amp;", and resolving "x/.." removes both parts, so "/Media/x/../b&amp;amp;c.mov"
    // compares equal to the input path "/Media/b&amp;c.mov".
    return sourcedClip("a", "/Media/a.mov") + sourcedClip("b", "/Media/x/../b&amp;amp;c.mov") +
           itemOverClips("item", {"a-clip", "b-clip"}) +
           element("FileProjectItem", "ObjectUID", "file",
                   {"<ProjectItem Version=\"1\">", "<Node Version=\"1\">", "<ID>fileNode</ID>", "</Node>",
                    "</ProjectItem>", "<FullPath>/Docs/x.txt</FullPath>"}) +
           element("Media", "ObjectUID", "lone", {"<FilePath>/Media/lone.mov</FilePath>"});
}

// The defaults describe a replacement bound to a clip project item. Media without an item need
// itemType_noProjectItem, and file items need the isFile flag.
std::shared_ptr<ReplaceAction> replacement(const std::string& input, const std::string& output,
                                           PRPROJ_ITEM_TYPE type = itemType_projectItem,
                                           bool isFile = false) {
    auto action = std::make_shared<ReplaceAction>();
    action->inputFile = input;
    action->outputFile = output;
    action->itemType = type;
    action->isFileProjectItem = isFile;
    return action;
}

TEST(FixMediaPlanner, AnItemRegistersOnlyItsMediaOfTheInputPath) {
    AnalysisFixture project(mediaProject());
    // Two plans run over the same index with a fresh FixProject each time. If the planner
    // normalized the stored path in place, the second run would start from a changed value and
    // could decode it once too often.
    for (int run = 0; run < 2; ++run) {
        FixProject fix;
        const auto action = bindAction(fix, replaceMediaPath, project.index->clipProjectItemsInfos, "item",
                                       replacement("/Media/b&amp;c.mov", "/New/b.mov"));

        EXPECT_FALSE(getMediaToReplace(project.index, fix).isError);

        EXPECT_EQ(registeredIds(fix, replaceMediaPath, action), std::vector<std::string>{"b-media"}) << run;
        EXPECT_FALSE(action->success);
    }
    // The index still holds the path as it stood in the XML, so the decoded and resolved form was
    // a working value of the comparison.
    EXPECT_EQ(recordOf<MediaXMLInfos>(project.index->mediasInfos, "b-media")->filePath,
              "/Media/x/../b&amp;amp;c.mov");
}

TEST(FixMediaPlanner, AnItemAlreadyOnTheOutputPathSucceedsWithoutRegistration) {
    AnalysisFixture project(mediaProject());
    FixProject fix;
    // Neither medium has the input path "/Old/a.mov", but "a" already has the output path. Nothing
    // is left to rewrite, so the planner has to report the success itself.
    const auto action = bindAction(fix, replaceMediaPath, project.index->clipProjectItemsInfos, "item",
                                   replacement("/Old/a.mov", "/Media/a.mov"));

    getMediaToReplace(project.index, fix);

    EXPECT_TRUE(registeredIds(fix, replaceMediaPath).empty());
    EXPECT_TRUE(action->success);
}

TEST(FixMediaPlanner, AMediumOrFileItemRegistersItselfWithoutComparingPaths) {
    AnalysisFixture project(mediaProject());
    FixProject fix;
    // Both input paths match nothing in the project. Registration must therefore follow from the
    // bound record alone.
    const auto byPath = bindAction(fix, replaceMediaPath, project.index->mediasInfos, "lone",
                                   replacement("/Elsewhere.mov", "/New.mov", itemType_noProjectItem));
    const auto byFile = bindAction(fix, replaceMediaPath, project.index->fileProjectItemsInfos, "file",
                                   replacement("/Elsewhere.txt", "/New.txt", itemType_projectItem, true));

    getMediaToReplace(project.index, fix);

    EXPECT_EQ(registeredIds(fix, replaceMediaPath, byPath), std::vector<std::string>{"lone"});
    EXPECT_EQ(registeredIds(fix, replaceMediaPath, byFile), std::vector<std::string>{"file"});
}

TEST(FixMediaPlanner, AnItemWithoutReadMasterClipRegistersNothing) {
    AnalysisFixture project(clipProjectItem("dangling", "node", "never-read-mc"));
    FixProject fix;
    bindAction(fix, replaceMediaPath, project.index->clipProjectItemsInfos, "dangling",
               replacement("/Media/a.mov", "/New.mov"));
    LogCapture log(QV_LOG_ERR);

    getMediaToReplace(project.index, fix);

    EXPECT_TRUE(registeredIds(fix, replaceMediaPath).empty());
    // The missing master clip is logged once and ends the walk for this item before any path is
    // compared.
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Reference not Initialized : never-read-mc"});
}

} // namespace
