/*
 * Tests turning merged clips back into ordinary sequences, from the request to the rewritten text.
 * A request is either one action for an item or the global kUnMergeClipsAll flag, which is first
 * expanded into one action per merged clip item under "individualActions". The local plan then
 * maps the actions to the indexed records and fills in the ids to touch and the names to restore.
 * Rewrite tests add the processors after planning, stream the same project text through them and
 * compare the result with the input after a list of counted edits. All steps share one FixProject.
 */
#include "PrProjXML/Fix/UnMerge.h"

#include "PlannerFixture.h"
#include "PrProjXML/Fix/FixActionMapping.h"
#include "PrProjXML/Fix/UnMergeAction.h"
#include "qvCommon/Source/PrProjXML/MergedClipXML.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

using Names = std::map<qvUtf8String, qvUtf8String>;

// Merged clip "merged" over components a (with an unused subclip) and b, merged clip "other" over c, a
// plain clip item and a sequence "p" that is not a merged clip, shown by item "nested".
std::string twoMergedClipsBody() {
    return componentClip("a", "Interview A", {"a-alt"}) + componentClip("b", "B roll") +
           componentClip("c", "Close up") +
           mergedSequence("m", {"a", "b", "a"}, "merged", true,
                          {"<VideoComponentChain ObjectRef=\"merged-vcc\"/>",
                           "<AudioComponentChain Index=\"0\" ObjectRef=\"merged-acc\"/>"}) +
           mergedSequence("n", {"c"}, "other") + mediaClip("plain", "VideoClip") +
           clipProjectItem("plainItem", "plainItem-node", "plain-mc") +
           mergedSequence("p", {"plain"}, "nested", false);
}

// `text` with every occurrence of each `from` replaced; each must occur exactly `count` times.
struct Edit {
    // Must not be empty: find would match an empty string at the same place again and the loop in
    // edited would not end.
    std::string from;
    std::string to;
    size_t count;
};

std::string edited(std::string text, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        size_t found = 0;
        for (size_t at = text.find(edit.from); at != std::string::npos; at = text.find(edit.from, at)) {
            text.replace(at, edit.from.size(), edit.to);
            // The search resumes behind the inserted text, so a replacement that contains its own
            // search text is not replaced again.
            at += edit.to.size();
            ++found;
        }
        // The count guards the expectation itself: an edit that matched nothing would leave the
        // expected text equal to the input, and a rewrite that did nothing could then pass.
        EXPECT_EQ(found, edit.count) << edit.from;
    }
    return text;
}

// Stands in for a request read from outside: the action is put in group "g" and its kind marked
// present, but it is not tied to a record. That is left to preprocessXmlInfosToActions in plan,
// unlike bindAction, which writes tagToAction itself.
std::shared_ptr<UnMergeAction> requestUnMerge(FixProject& fix, const std::string& itemUid) {
    auto action = std::make_shared<UnMergeAction>();
    action->id = unMergeClips;
    action->itemType = itemType_projectItem;
    action->itemID = itemUid;
    action->groupKey = "g";
    fix.getOrCreateAction("g")->at(unMergeClips)->push_back(action);
    fix.actionKindPresent[unMergeClips] = true;
    return action;
}

// The steps of a rewrite between its passes that concern un-merging, in the rewrite's order.
void plan(AnalysisFixture& project, FixProject& fix) {
    project.index->generateMergedClipsSpecialInfos();
    // Expansion comes before the mapping, because the actions it creates must exist when actions
    // are matched to records; filling comes last since it works on matched actions.
    EXPECT_FALSE(UnMerge_fromGlobalToIndividualActions(project.index, fix).isError);
    EXPECT_FALSE(preprocessXmlInfosToActions(project.index, fix).isError);
    EXPECT_FALSE(UnMerge_fillActions(project.index, fix).isError);
}

std::vector<std::string> individualItemIds(FixProject& fix) {
    std::vector<std::string> ids;
    // getOrCreateAction adds the group if it is absent, so a test that expects no expansion must
    // look at groupKeyToActions instead of calling this.
    for (const auto& action : *fix.getOrCreateAction("individualActions")->at(unMergeClips)) {
        EXPECT_EQ(action->id, unMergeClips);
        EXPECT_EQ(action->itemType, itemType_projectItem);
        EXPECT_EQ(action->groupKey, "individualActions");
        EXPECT_FALSE(action->success);
        ids.push_back(action->itemID.Str());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(UnMerge, UnMergeClipsAllGivesOneActionPerMergedClipItem) {
    // The merged sequence "orphan" adds no id to the expected list: actions are made per project
    // item, not per merged sequence. The item "nested" is left out too, as its sequence is not
    // merged.
    AnalysisFixture project(twoMergedClipsBody() + mergedSequence("orphan", {"b"}, ""));
    FixProject fix;
    fix.globalActionRequested[FixProject::kUnMergeClipsAll] = true;

    // Called without generateMergedClipsSpecialInfos, so the expansion has to manage with the
    // freshly built index.
    EXPECT_FALSE(UnMerge_fromGlobalToIndividualActions(project.index, fix).isError);

    EXPECT_EQ(individualItemIds(fix), (std::vector<std::string>{"merged", "other"}));
    EXPECT_TRUE(fix.actionKindPresent[unMergeClips]);
    EXPECT_TRUE(fix.globalActions->at(FixProject::kUnMergeClipsAll)->success);
}

TEST(UnMerge, WithoutUnMergeClipsAllNothingIsExpandedNorRegistered) {
    AnalysisFixture project(twoMergedClipsBody());
    FixProject fix;
    std::vector<XML_TAG_PROCESSED> processors;

    EXPECT_FALSE(UnMerge_fromGlobalToIndividualActions(project.index, fix).isError);
    // With neither the global flag nor an action of this kind present, no processor is added and
    // the rewrite has nothing to run for un-merging.
    EXPECT_FALSE(UnMerge_addProcessActionsToList(project.index, fix, processors).isError);

    EXPECT_TRUE(fix.groupKeyToActions.empty());
    EXPECT_FALSE(fix.actionKindPresent[unMergeClips]);
    EXPECT_FALSE(fix.globalActions->at(FixProject::kUnMergeClipsAll)->success);
    EXPECT_TRUE(processors.empty());
}

TEST(UnMerge, PlannerBindsTheMergedClipsElementsAndTheNamesTheyGetBack) {
    AnalysisFixture project(twoMergedClipsBody());
    FixProject fix;
    const auto action = requestUnMerge(fix, "merged");

    plan(project, fix);

    EXPECT_EQ(registeredIds(fix, unMergeClips, action),
              (std::vector<std::string>{"a-alt-sc", "a-mc", "a-sc", "b-mc", "b-sc", "m-seq", "merged-mc"}));
    // Counted without the action filter this time: seven in all means that nothing of "other",
    // such as n-seq, was registered on behalf of another action.
    EXPECT_EQ(registeredIds(fix, unMergeClips).size(), 7u);
    // The unused subclip a-alt-sc gets its name back as well, since it belongs to the master clip
    // of a component. m-seq is registered but has no entry here, because the sequence keeps its
    // name.
    EXPECT_EQ(action->originalTrackItemName, (Names{{"a-alt-sc", "Interview A"},
                                                    {"a-mc", "Interview A"},
                                                    {"a-sc", "Interview A"},
                                                    {"b-mc", "B roll"},
                                                    {"b-sc", "B roll"},
                                                    {"merged-mc", ""}}));
}

// The merged sequence shows a subclip of the merged clip's own master clip: the references form a loop.
TEST(UnMerge, AMergedClipThatShowsItselfIsPlannedOnce) {
    // The path runs from loop-mc to sequence s, to self-sc and back to loop-mc. A walk that did
    // not notice elements it had already visited would go round without end.
    AnalysisFixture project(subClipElement("self-sc", "self", "loop-clip", "loop-mc") +
                            mergedSequence("s", {"self"}, "loop", true,
                                           {"<MZ.MergeClipUtils.ComponentMasterClipOriginalName>Loop</"
                                            "MZ.MergeClipUtils.ComponentMasterClipOriginalName>"}));
    FixProject fix;
    fix.globalActionRequested[FixProject::kUnMergeClipsAll] = true;

    plan(project, fix);

    ASSERT_EQ(individualItemIds(fix), std::vector<std::string>{"loop"});
    const auto action = std::static_pointer_cast<UnMergeAction>(
        fix.getOrCreateAction("individualActions")->at(unMergeClips)->front());
    EXPECT_EQ(registeredIds(fix, unMergeClips, action),
              (std::vector<std::string>{"loop-mc", "s-seq", "self-sc"}));
    EXPECT_EQ(action->originalTrackItemName, (Names{{"loop-mc", "Loop"}, {"self-sc", "Loop"}}));
}

// The lines a merged sequence loses. They are the same in m and n, so each edit puts the
// sequence's Name line in front to match just one of them. Must stay defined above kMergedEdits,
// which reads it during static initialization.
const std::string kMergedLines =
    "\t\t<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>\n"
    "\t\t<MZ.MergedClip.AudioTimecodeBaseTrackNumber>1</MZ.MergedClip.AudioTimecodeBaseTrackNumber>\n"
    "\t\t<MZ.ZeroPoint>0</MZ.ZeroPoint>\n";

// What un-merging "merged" does to the project text. The short names "a" and "b" also occur in the
// markup of their lines, which must stay intact.
const std::vector<Edit> kMergedEdits = {{"\t\t<Name>m</Name>\n" + kMergedLines, "\t\t<Name>m</Name>\n", 1},
                                        {"<Name>a</Name>", "<Name>Interview A</Name>", 2},
                                        {"<Name>a-alt</Name>", "<Name>Interview A</Name>", 1},
                                        {"<Name>b</Name>", "<Name>B roll</Name>", 2},
                                        {"\t\t<VideoComponentChain ObjectRef=\"merged-vcc\"/>\n", "", 1}};

std::string rewriteTwoMergedClips(FixProject& fix) {
    AnalysisFixture project(twoMergedClipsBody());
    plan(project, fix);
    std::vector<XML_TAG_PROCESSED> processors;
    EXPECT_FALSE(UnMerge_addProcessActionsToList(project.index, fix, processors).isError);
    // The text streamed here is the one the index was built from, so the ids registered by plan
    // are met again in the stream. The fixture stays alive until the rewrite is done.
    return dmtest::rewriteThrough(processors, projectXml(twoMergedClipsBody()));
}

TEST(UnMerge, RewriteUnMergesTheRequestedMergedClipOnly) {
    FixProject fix;
    const auto action = requestUnMerge(fix, "merged");

    // Besides the listed edits the text must be identical: "other", the plain item, "nested" and
    // the audio component chain line of the merged clip are untouched.
    EXPECT_EQ(rewriteTwoMergedClips(fix), edited(projectXml(twoMergedClipsBody()), kMergedEdits));
    EXPECT_TRUE(action->success);
}

TEST(UnMerge, RewriteWithUnMergeClipsAllUnMergesEveryMergedClip) {
    FixProject fix;
    fix.globalActionRequested[FixProject::kUnMergeClipsAll] = true;
    std::vector<Edit> edits = kMergedEdits;
    // Added to the edits for m, whose counts stay valid: n carries no component chain line, and
    // none of its names match those of a or b.
    edits.push_back({"\t\t<Name>n</Name>\n" + kMergedLines, "\t\t<Name>n</Name>\n", 1});
    // Two occurrences, as for a and b: the name stands in both the subclip and the master clip.
    edits.push_back({"<Name>c</Name>", "<Name>Close up</Name>", 2});

    EXPECT_EQ(rewriteTwoMergedClips(fix), edited(projectXml(twoMergedClipsBody()), edits));
    for (const auto& action : *fix.getOrCreateAction("individualActions")->at(unMergeClips))
        EXPECT_TRUE(action->success) << action->itemID.Str();
}

TEST(UnMerge, UnMergeClipsAllWithoutMergedClipsChangesNothingAndSucceeds) {
    const std::string body = mediaClip("plain", "VideoClip") +
                             clipProjectItem("plainItem", "plainItem-node", "plain-mc") +
                             mergedSequence("p", {"plain"}, "nested", false);
    AnalysisFixture project(body);
    FixProject fix;
    fix.globalActionRequested[FixProject::kUnMergeClipsAll] = true;
    std::vector<XML_TAG_PROCESSED> processors;
    // Run before plan on purpose: the requested global flag alone is enough to add processors,
    // before it is known that there is no merged clip.
    EXPECT_FALSE(UnMerge_addProcessActionsToList(project.index, fix, processors).isError);

    plan(project, fix);

    EXPECT_EQ(fix.groupKeyToActions.count("individualActions"), 0u);
    EXPECT_FALSE(fix.actionKindPresent[unMergeClips]);
    // Finding no merged clip counts as success, although no action was created and the kind is
    // still not marked present.
    EXPECT_TRUE(fix.globalActions->at(FixProject::kUnMergeClipsAll)->success);
    ASSERT_EQ(processors.size(), 3u);
    // The three processors run with nothing registered and must give back the text unchanged.
    EXPECT_EQ(dmtest::rewriteThrough(processors, projectXml(body)), projectXml(body));
}

} // namespace
