/*
 * Checks the walk from a clip project item to the media and sequence sources behind it, for plain
 * items, merged clips, a dangling master clip and a sequence nested in a merged clip. Each test
 * builds a small project, and collect looks up the item and lets getMediaSourceFromProjectItem
 * fill two lists. The results are compared by id, in the order found.
 */
#include "PrProjXML/Fix/ProjectItemMediaSources.h"

#include "qvCommon/Source/PrProjXML/MergedClipXML.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

struct Collected {
    std::vector<std::shared_ptr<MediaSourceXMLInfos>> media;
    std::vector<std::shared_ptr<SequenceSourceXMLInfos>> sequences;

    std::vector<std::string> mediaIds() const { return idsOf(media); }
    std::vector<std::string> sequenceIds() const { return idsOf(sequences); }

    template <typename T>
    static std::vector<std::string> idsOf(const std::vector<std::shared_ptr<T>>& records) {
        std::vector<std::string> ids;
        for (const auto& record : records)
            ids.push_back(record->id.Str());
        return ids;
    }
};

// The lists are passed in by value and returned, so a test can start from filled lists and see
// whether the walk adds to them or clears them.
Collected collect(const AnalysisFixture& project, const std::string& itemUid, Collected collected = {}) {
    const auto item = recordOf<ClipProjectItemXMLInfos>(project.index->clipProjectItemsInfos, itemUid);
    getMediaSourceFromProjectItem(project.index, item, collected.media, collected.sequences);
    return collected;
}

TEST(ProjectItemMediaSources, APlainItemGivesItsMediaSource) {
    AnalysisFixture project(mediaClip("a", "VideoClip") + clipProjectItem("item", "node", "a-mc"));

    const Collected collected = collect(project, "item");

    EXPECT_EQ(collected.mediaIds(), std::vector<std::string>{"a-src"});
    EXPECT_TRUE(collected.sequences.empty());
}

TEST(ProjectItemMediaSources, AMergedClipGivesItsSequenceSourceAndTheMediaSourcesOfEveryComponentClip) {
    AnalysisFixture project(mediaClip("a", "VideoClip", {}, true) + mediaClip("b", "AudioClip", {}, true) +
                            mergedSequence("m", {"a", "b", "a"}, "merged"));

    const Collected collected = collect(project, "merged");

    // The merged sequence shows a, b and a again, and the source of a is expected twice: the list
    // follows the uses and is not reduced to distinct sources.
    EXPECT_EQ(collected.mediaIds(), (std::vector<std::string>{"a-src", "b-src", "a-src"}));
    EXPECT_EQ(collected.sequenceIds(), std::vector<std::string>{"merged-ss"});
}

TEST(ProjectItemMediaSources, AnItemWithoutUsableMasterClipLeavesTheListsAsTheyWere) {
    AnalysisFixture project(mediaClip("a", "VideoClip") +
                            clipProjectItem("dangling", "node", "never-read-mc"));
    Collected before;
    // One source is put in beforehand, because an empty list could not show whether the walk had
    // cleared it.
    before.media.push_back(recordOf<MediaSourceXMLInfos>(project.index->mediaSourcesInfos, "a-src"));
    // Capturing starts after the project is built, so the exact comparison below covers the walk
    // alone.
    LogCapture log(QV_LOG_ERR);

    const Collected collected = collect(project, "dangling", before);

    EXPECT_EQ(collected.mediaIds(), std::vector<std::string>{"a-src"});
    EXPECT_TRUE(collected.sequences.empty());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Reference not Initialized : never-read-mc"});
}

TEST(ProjectItemMediaSources, ASequenceInsideAMergedClipEndsTheWalkWithAnError) {
    // "inner" is a clip of a sequence, used as a component of the merged clip "merged".
    AnalysisFixture project(mediaClip("a", "VideoClip", {}, true) +
                            mergedSequence("nested", {"a"}, "inner", false) +
                            element("SubClip", "ObjectID", "inner-sc",
                                    {ref("Clip", "inner-clip"), uref("MasterClip", "inner-mc")}) +
                            mergedSequence("m", {"inner"}, "merged"));
    LogCapture log(QV_LOG_ERR);

    try {
        collect(project, "merged");
        // Without this, a walk that returned normally would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ERROR - Sequence kind inside Merged Clip");
    }
    const std::vector<std::string> messages = log.messages();
    ASSERT_FALSE(messages.empty());
    // Only the last message is compared, so the walk may log others before it.
    EXPECT_EQ(messages.back(), "We do not support Sequence kind inside Merged Clips !");
}

} // namespace
