/*
 * Exercises generateMergedClipsSpecialInfos, which fills two maps of the index: from a merged
 * clip's sequence to the project item showing it, and from the master clips inside that sequence
 * to the same item. Each test joins XML snippets into a fixture, runs the function and compares
 * the maps. The ids expected there are snippet names with a suffix, "-seq" for sequences and "-mc"
 * for master clips.
 */
#include "qvCommon/Source/PrProjXML/MergedClipXML.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace dmtest;

using StringMap = std::unordered_map<qvUtf8String, qvUtf8String>;

// Filters on the text "Merged Clip", so unrelated errors in the log do not disturb the
// comparisons.
std::vector<std::string> errorsOf(const LogCapture& log) {
    std::vector<std::string> errors;
    for (const std::string& message : log.messages())
        if (message.find("Merged Clip") != std::string::npos)
            errors.push_back(message);
    return errors;
}

TEST(MergedClipIndex, MapsTheSequenceAndItsComponentMasterClipsToTheItemShowingIt) {
    // "n" is the counterexample: a nested sequence not marked as merged. Comparing whole maps
    // shows that neither n-seq nor plain-mc gets an entry.
    AnalysisFixture project(mediaClip("a", "VideoClip", {}, true) + mediaClip("b", "AudioClip", {}, true) +
                            mergedSequence("m", {"a", "b"}, "merged") + mediaClip("plain", "VideoClip") +
                            mergedSequence("n", {"plain"}, "nested", false));
    LogCapture log(QV_LOG_ERR);

    project.index->generateMergedClipsSpecialInfos();

    EXPECT_EQ(project.index->mergedClipSequenceToProjectItem, (StringMap{{"m-seq", "merged"}}));
    EXPECT_EQ(project.index->mergedClipMasterClipToProjectItem,
              (StringMap{{"a-mc", "merged"}, {"b-mc", "merged"}}));
    EXPECT_TRUE(errorsOf(log).empty());
}

TEST(MergedClipIndex, ReportsInconsistenciesOncePerTrackItemAndMapsNothingForThem) {
    // orphan-seq gets no map entry, so its two track items, both over "a", log one error apiece
    // and a-mc stays unmapped. In "m" the component lacks the merged clip tag: m-seq is still
    // mapped, flagless-mc is not.
    AnalysisFixture project(mediaClip("a", "VideoClip", {}, true) + mediaClip("flagless", "VideoClip") +
                            mergedSequence("orphan", {"a", "a"}, "") +
                            mergedSequence("m", {"flagless"}, "merged"));
    LogCapture log(QV_LOG_ERR);

    project.index->generateMergedClipsSpecialInfos();

    EXPECT_EQ(project.index->mergedClipSequenceToProjectItem, (StringMap{{"m-seq", "merged"}}));
    EXPECT_TRUE(project.index->mergedClipMasterClipToProjectItem.empty());
    std::vector<std::string> errors = errorsOf(log);
    // Sorting makes the check independent of the order in which the sequences are handled.
    std::sort(errors.begin(), errors.end());
    const std::string orphan =
        "Merged Clip Sequence ID Should be inside the special map to Project ID ! Sequence ID : orphan-seq";
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "Merged Clip Master Clip should be tagged as IsPartOfAMergedClip ! Master Clip is : "
                  "flagless-mc",
                  orphan, orphan}));
}

TEST(MergedClipIndex, AComponentSharedByTwoMergedClipsKeepsOneItemAndEarlierEntriesStay) {
    AnalysisFixture project(
        mediaClip("shared", "VideoClip", {}, true) + mediaClip("kept", "VideoClip", {}, true) +
        mergedSequence("m1", {"shared", "kept"}, "first") + mergedSequence("m2", {"shared"}, "second"));
    // Both entries exist before the run. kept-mc is also a component of m1, yet must keep
    // "earlier" and not become "first"; elsewhere-seq does not occur in the XML and shows that the
    // maps are not cleared.
    project.index->mergedClipMasterClipToProjectItem["kept-mc"] = "earlier";
    project.index->mergedClipSequenceToProjectItem["elsewhere-seq"] = "earlier";
    LogCapture log(QV_LOG_ERR);

    project.index->generateMergedClipsSpecialInfos();

    EXPECT_EQ(project.index->mergedClipSequenceToProjectItem,
              (StringMap{{"m1-seq", "first"}, {"m2-seq", "second"}, {"elsewhere-seq", "earlier"}}));
    const StringMap& masters = project.index->mergedClipMasterClipToProjectItem;
    EXPECT_EQ(masters.size(), 2u);
    EXPECT_EQ(masters.at("kept-mc"), "earlier");
    // Either item is accepted, since the test does not fix which merged sequence is handled first.
    const qvUtf8String sharedItem = masters.at("shared-mc");
    EXPECT_TRUE(sharedItem == "first" || sharedItem == "second") << sharedItem.Str();
    EXPECT_TRUE(errorsOf(log).empty());
}

TEST(MergedClipIndex, TwoItemsShowingOneMergedSequenceLeaveOneOfThemForSequenceAndComponents) {
    // mergedSequence supplies the item "one". The rest builds a second chain by hand, from item
    // "two" through two-mc, two-clip and two-ss, that ends at the same m-seq.
    AnalysisFixture project(
        mediaClip("a", "VideoClip", {}, true) + mergedSequence("m", {"a"}, "one") +
        sequenceSourceElement("two-ss", "m-seq") + sourceClip("VideoClip", "two-clip", "two-ss") +
        element("MasterClip", "ObjectUID", "two-mc",
                {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", "two-clip"), "</Clips>"}) +
        clipProjectItem("two", "two-node", "two-mc"));

    project.index->generateMergedClipsSpecialInfos();

    const qvUtf8String item = project.index->mergedClipSequenceToProjectItem.at("m-seq");
    EXPECT_TRUE(item == "one" || item == "two") << item.Str();
    // Whichever item won the sequence must also own the component, so the two maps cannot
    // disagree.
    EXPECT_EQ(project.index->mergedClipMasterClipToProjectItem, (StringMap{{"a-mc", item}}));
}

} // namespace
