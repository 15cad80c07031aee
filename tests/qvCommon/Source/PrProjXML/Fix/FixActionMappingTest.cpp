/*
 * Checks how preprocessXmlInfosToActions ties fix actions to the records of a parsed project. Each
 * test parses XML text into an AnalysisFixture, queues actions in a FixProject under a group and a
 * kind, runs the pass and then reads tagToAction, which holds for each kind a map from record to
 * action. Actions have to be queued before the pass, because that is where the maps are filled.
 * Bindings are compared by shared_ptr identity, so two actions with equal fields still count as
 * different.
 */
#include "PrProjXML/Fix/FixActionMapping.h"

#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dmtest;

// Two clip items (by <ID> "nodeA"/"nodeB"), an item without <ID>, a file item, two media on one path,
// a track item (<ID> "nt1"), two track items saved without one (the audio item's own <ID> "audioOwn"
// follows its ClipTrackItem) and a sequence.
std::string mappedProject() {
    // Object ids and node ids differ ("itemA" against "nodeA"), so a test can tell which of the
    // two served as the key. The path of dup-media reduces to /Media/a.mov, the path that also
    // finds a-media, while pathless-media has no path to match.
    return mediaClip("a", "VideoClip") + mediaClip("b", "VideoClip") +
           clipProjectItem("itemA", "nodeA", "a-mc") + clipProjectItem("itemB", "nodeB", "b-mc") +
           clipProjectItem("itemNoId", "", "b-mc") +
           element("FileProjectItem", "ObjectUID", "fileX",
                   {"<ProjectItem Version=\"1\">", "<Node Version=\"1\">", "<ID>fileNode</ID>", "</Node>",
                    "<Name>x.txt</Name>", "</ProjectItem>", "<FullPath>/Docs/x.txt</FullPath>"}) +
           element("Media", "ObjectUID", "dup-media", {"<FilePath>/Media/sub/../a.mov</FilePath>"}) +
           element("Media", "ObjectUID", "pathless-media", {"<Title>t</Title>"}) +
           trackItem("VideoClipTrackItem", "t1", "a-sc") +
           savedTrackItem("VideoClipTrackItem", "t2", "a-sc") +
           savedTrackItem("AudioClipTrackItem", "t3", "b-sc", "audioOwn") +
           track("VideoClipTrack", "trk", {"t1", "t2"}) + track("AudioClipTrack", "atrk", {"t3"}) +
           trackGroup("VideoTrackGroup", "tg", {"trk"}) + trackGroup("AudioTrackGroup", "atg", {"atrk"}) +
           sequence("seq1", "S", {"tg", "atg"});
}

// A media replacement is built as a ReplaceAction, the type that carries inputFile; the other
// kinds need just the base fields here. The group key stays unset until addAction.
std::shared_ptr<PrProjAction> action(PRPROJ_ACTION_ID kind, PRPROJ_ITEM_TYPE type, const std::string& itemID,
                                     bool isFile = false) {
    auto made =
        kind == replaceMediaPath ? std::make_shared<ReplaceAction>() : std::make_shared<PrProjAction>();
    made->id = kind;
    made->itemType = type;
    made->itemID = itemID;
    made->isFileProjectItem = isFile;
    return made;
}

// With itemType_noProjectItem the input file serves as the key in place of the item id. The path
// is stored as given, without the normalising done by the JSON reader, so the caller passes it in
// its normalised form.
std::shared_ptr<PrProjAction> replaceByPath(const std::string& inputFile) {
    auto made = std::make_shared<ReplaceAction>();
    made->id = replaceMediaPath;
    made->itemType = itemType_noProjectItem;
    made->itemID = "noProjectItem";
    made->inputFile = inputFile;
    return made;
}

// The numeric value of the kind is the index of its list within the group, so id must be set
// before this call. The list shares ownership, which lets a test keep its own pointer and look at
// the same action after the pass.
void addAction(FixProject& fix, const std::shared_ptr<PrProjAction>& made, const std::string& group = "g") {
    made->groupKey = group;
    fix.getOrCreateAction(group)->at(static_cast<size_t>(made->id))->push_back(made);
}

// The ids of the records bound to `made` under its kind.
std::vector<std::string> boundIds(const FixProject& fix, const std::shared_ptr<PrProjAction>& made) {
    // One action can be bound to several records, so the whole map of its kind is scanned. A
    // copied record shows the id of its original, so equal ids do not prove that it is the same
    // record.
    std::vector<std::string> ids;
    for (const auto& [record, bound] : fix.tagToAction.at(static_cast<size_t>(made->id)))
        if (bound == made)
            ids.push_back(record->id.Str());
    // Sorting makes the result independent of the order in which the map holds its records.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One expectation: after the pass, the record named expectedId in the chosen map of the index is
// bound to made.
struct BindingCase {
    std::shared_ptr<PrProjAction> made;
    // A pointer to member picks the map, so one loop can check clip items, file items, track items
    // and sequences alike.
    const TagXMLInfosMap ProjectInfosXML::*map;
    std::string expectedId;
};

TEST(FixActionMapping, EachKindBindsToTheVeryRecordItsKeyNames) {
    AnalysisFixture project(mappedProject());
    // Kinds keep separate maps, so itemA can serve a replacement, a keyframe fix and an unmerge at
    // once. Within one kind the cases name different records; a repeated one would fall under the
    // duplicate rules tested further down.
    const std::vector<BindingCase> cases = {
        {action(replaceMediaPath, itemType_projectItem, "nodeA"), &ProjectInfosXML::clipProjectItemsInfos,
         "itemA"},
        {action(replaceMediaPath, itemType_projectItem, "fileNode", true),
         &ProjectInfosXML::fileProjectItemsInfos, "fileX"},
        {action(fixMarkers_projectItem, itemType_projectItem, "itemNoId"),
         &ProjectInfosXML::clipProjectItemsInfos, "itemNoId"},
        {action(fixKeyFrames_projectItem, itemType_projectItem, "nodeA"),
         &ProjectInfosXML::clipProjectItemsInfos, "itemA"},
        {action(fixKeyFrames_trackItem, itemType_trackItem, "nt1"), &ProjectInfosXML::clipTrackItemInfos,
         "t1"},
        {action(fixSubclip, itemType_projectItem, "nodeB"), &ProjectInfosXML::clipProjectItemsInfos, "itemB"},
        {action(fixHardSubclip, itemType_projectItem, "nodeB"), &ProjectInfosXML::clipProjectItemsInfos,
         "itemB"},
        {action(fixHoldFrame_trackItem, itemType_trackItem, "nt1"), &ProjectInfosXML::clipTrackItemInfos,
         "t1"},
        {action(unMergeClips, itemType_projectItem, "nodeA"), &ProjectInfosXML::clipProjectItemsInfos,
         "itemA"},
        {action(setTrackItemInfos, itemType_trackItem, "nt1"), &ProjectInfosXML::clipTrackItemInfos, "t1"},
        // Track items without a node id are named by their ObjectID, as the analysis reports them.
        {action(fixKeyFrames_trackItem, itemType_trackItem, "t2"), &ProjectInfosXML::clipTrackItemInfos,
         "t2"},
        {action(fixHoldFrame_trackItem, itemType_trackItem, "t2"), &ProjectInfosXML::clipTrackItemInfos,
         "t2"},
        {action(setTrackItemInfos, itemType_trackItem, "t3"), &ProjectInfosXML::clipTrackItemInfos, "t3"},
        {action(setSeqTrackOrder, itemType_sequence, "seq1"), &ProjectInfosXML::sequencesInfos, "seq1"},
    };
    // The whole table goes through a single pass, so a case also fails when the action of another
    // case takes its record.
    FixProject fix;
    for (const BindingCase& binding : cases)
        addAction(fix, binding.made);

    EXPECT_TRUE(preprocessXmlInfosToActions(project.index, fix).isSuccess());

    for (const BindingCase& binding : cases) {
        SCOPED_TRACE(binding.expectedId + " kind " + std::to_string(binding.made->id));
        const auto& tagMap = fix.tagToAction.at(static_cast<size_t>(binding.made->id));
        const auto record = ((*project.index).*binding.map).at(qvUtf8String(binding.expectedId));
        // This check is fatal because tagMap.at below would throw for a missing record.
        ASSERT_EQ(tagMap.count(record), 1u);
        EXPECT_EQ(tagMap.at(record), binding.made);
        EXPECT_EQ(boundIds(fix, binding.made), std::vector<std::string>{binding.expectedId});
        // Binding alone must not mark an action as successful.
        EXPECT_FALSE(binding.made->success);
    }
}

// The "sub/.." in the path of dup-media cancels out, giving /Media/a.mov, so one action ends up
// bound to two media records.
TEST(FixActionMapping, ReplacementByPathBindsEveryMediumOfTheNormalisedPath) {
    AnalysisFixture project(mappedProject());
    FixProject fix;
    const auto made = replaceByPath("/Media/a.mov");
    addAction(fix, made);

    preprocessXmlInfosToActions(project.index, fix);

    EXPECT_EQ(boundIds(fix, made), (std::vector<std::string>{"a-media", "dup-media"}));
    const auto dup = std::static_pointer_cast<MediaXMLInfos>(project.index->mediasInfos.at("dup-media"));
    // Normalising serves the comparison only; the record must keep the path as the project spells
    // it.
    EXPECT_EQ(dup->filePath, "/Media/sub/../a.mov");
}

// A kind's map holds one action per record. For a clip item, a second action therefore gets a copy
// of the record as its key, while for a file item or a sequence the later action replaces the
// earlier one.
TEST(FixActionMapping, ClipItemsKeepEveryActionOfAKindOtherRecordsOnlyTheLast) {
    AnalysisFixture project(mappedProject());
    FixProject fix;
    const auto first = action(replaceMediaPath, itemType_projectItem, "nodeA");
    const auto second = action(replaceMediaPath, itemType_projectItem, "nodeA");
    const auto fileFirst = action(replaceMediaPath, itemType_projectItem, "fileNode", true);
    const auto fileLast = action(replaceMediaPath, itemType_projectItem, "fileNode", true);
    const auto orderFirst = action(setSeqTrackOrder, itemType_sequence, "seq1");
    const auto orderLast = action(setSeqTrackOrder, itemType_sequence, "seq1");
    for (const auto& made : {first, second, fileFirst, fileLast, orderFirst, orderLast})
        addAction(fix, made);

    preprocessXmlInfosToActions(project.index, fix);

    const auto itemA =
        std::static_pointer_cast<ClipProjectItemXMLInfos>(project.index->clipProjectItemsInfos.at("itemA"));
    const auto& replacements = fix.tagToAction[replaceMediaPath];
    ASSERT_EQ(replacements.count(itemA), 1u);
    EXPECT_EQ(replacements.at(itemA), first);
    EXPECT_EQ(boundIds(fix, second), std::vector<std::string>{"itemA"});
    // The copy has the same id as itemA, so the check on ids above cannot tell them apart. The
    // loop finds the entry bound to second and compares pointers instead.
    for (const auto& [record, bound] : replacements) {
        if (bound != second)
            continue;
        EXPECT_NE(record, itemA);
        const auto copy = std::static_pointer_cast<ClipProjectItemXMLInfos>(record);
        EXPECT_TRUE(copy->initialised);
        EXPECT_EQ(copy->prProID, "nodeA");
        // The copy must lead to the same master clip object, or the second action would work on
        // different data from the first.
        EXPECT_EQ(copy->masterClip.lock(), itemA->masterClip.lock());
    }
    // The index must still hold the original under "itemA"; the copy does not take its place.
    EXPECT_EQ(project.index->clipProjectItemsInfos.at("itemA"), itemA);
    EXPECT_TRUE(boundIds(fix, fileFirst).empty());
    EXPECT_EQ(boundIds(fix, fileLast), std::vector<std::string>{"fileX"});
    EXPECT_TRUE(boundIds(fix, orderFirst).empty());
    EXPECT_EQ(boundIds(fix, orderLast), std::vector<std::string>{"seq1"});
    // Three entries remain from four replacements: itemA with first, its copy with second, and
    // fileX with fileLast.
    EXPECT_EQ(replacements.size(), 3u);
}

// itemA, fileX and t1 carry an id of their own, so their object ids no longer work as keys.
// "audioOwn" fails for another reason: it stands after the ClipTrackItem of t3, which is therefore
// known by its object id.
TEST(FixActionMapping, AnItemsOwnIdShadowsItsObjectUidAndUnknownKeysStayUnbound) {
    AnalysisFixture project(mappedProject());
    FixProject fix;
    const auto byUid = action(fixMarkers_projectItem, itemType_projectItem, "itemA");
    const auto byNode = action(fixMarkers_projectItem, itemType_projectItem, "nodeA");
    const auto fileByUid = action(replaceMediaPath, itemType_projectItem, "fileX", true);
    const auto trackItemByUid = action(setTrackItemInfos, itemType_trackItem, "t1");
    const auto trailingId = action(fixKeyFrames_trackItem, itemType_trackItem, "audioOwn");
    const auto unknownSequence = action(setSeqTrackOrder, itemType_sequence, "nowhere");
    // byNode goes into a different group, which shows that binding does not depend on the group.
    for (const auto& made : {byUid, byNode, fileByUid, trackItemByUid, trailingId, unknownSequence})
        addAction(fix, made, made == byNode ? "other" : "g");

    preprocessXmlInfosToActions(project.index, fix);

    EXPECT_TRUE(boundIds(fix, byUid).empty());
    EXPECT_EQ(boundIds(fix, byNode), std::vector<std::string>{"itemA"});
    for (const auto& made : {fileByUid, trackItemByUid, trailingId, unknownSequence}) {
        EXPECT_TRUE(boundIds(fix, made).empty());
        EXPECT_FALSE(made->success);
    }
}

TEST(FixActionMapping, AnActionWhoseKeyIsEmptyBindsToNothing) {
    // Records read without an id or a path.
    AnalysisFixture project(
        mappedProject() + element("Media", "ObjectUID", "empty-path-media", {"<FilePath></FilePath>"}) +
        element("FileProjectItem", "ObjectUID", "fileNoId", {"<FullPath>/Docs/y.txt</FullPath>"}) +
        element("VideoClipTrackItem", "ObjectID", "t2",
                {"<ClipTrackItem Version=\"8\">", ref("SubClip", "a-sc"), "</ClipTrackItem>"}));
    FixProject fix;
    // One empty key for each lookup: clip item, file item, track item, sequence and media path.
    // Without a guard, an empty key could match records whose own id or path is empty, such as
    // fileNoId or empty-path-media.
    const std::vector<std::shared_ptr<PrProjAction>> emptyKeyed = {
        action(replaceMediaPath, itemType_projectItem, ""),
        action(replaceMediaPath, itemType_projectItem, "", true),
        action(fixKeyFrames_trackItem, itemType_trackItem, ""),
        action(setSeqTrackOrder, itemType_sequence, ""),
        replaceByPath(""),
    };
    for (const auto& made : emptyKeyed)
        addAction(fix, made);

    EXPECT_TRUE(preprocessXmlInfosToActions(project.index, fix).isSuccess());

    // Looking through the maps of all kinds also catches an action bound under the wrong kind.
    for (const auto& tagMap : fix.tagToAction)
        EXPECT_TRUE(tagMap.empty());
    for (const auto& made : emptyKeyed)
        EXPECT_FALSE(made->success);
}

TEST(FixActionMapping, AReferencedOnlyItemIsReportedOnlyWhileItemActionsExist) {
    for (const bool withItemActions : {false, true}) {
        SCOPED_TRACE(withItemActions);
        AnalysisFixture project(mappedProject());
        // This creates the record without reading an element for it, the state left by a reference
        // to an item that the project does not contain.
        project.index->getOrCreateInMap<ClipProjectItemXMLInfos>(project.index->clipProjectItemsInfos,
                                                                 "ghost");
        FixProject fix;
        // The sequence action is present in both rounds, so the pass has work to do either way and
        // only the item action makes the difference.
        addAction(fix, action(setSeqTrackOrder, itemType_sequence, "seq1"));
        if (withItemActions)
            addAction(fix, action(fixSubclip, itemType_projectItem, "ghost"));
        LogCapture log(QV_LOG_ERR);

        preprocessXmlInfosToActions(project.index, fix);

        const std::vector<std::string> expected =
            withItemActions ? std::vector<std::string>{"Reference not Initialized : ghost"}
                            : std::vector<std::string>{};
        EXPECT_EQ(log.messages(), expected);
        // Naming the uninitialised item by its key does not bind it.
        EXPECT_TRUE(fix.tagToAction[fixSubclip].empty());
    }
}

} // namespace
