/*
 * Pins the exact JSON written for bins, project items and media. The helpers create entries in a
 * ProjectInfos, a test sets the fields it is about, and one part of the analysis is then turned
 * into text. Whole documents are compared, so key order, omitted keys and the difference between
 * text and numbers all count. Where messages matter, the LogCapture is created before the JSON is
 * produced, since it has to be in place when they are logged.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "qvCommon/Source/PrProjXML/ProjectInfosJson.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace dmtest;

namespace {

std::string binsJson(ProjectInfos& infos) {
    return jsonOf(infos, {&ProjectInfos::addBinInfosToJSON});
}

std::string itemsJson(ProjectInfos& infos) {
    return jsonOf(infos, {&ProjectInfos::addProjectItemInfosToJSON});
}

std::string mediaJson(ProjectInfos& infos) {
    return jsonOf(infos, {&ProjectInfos::addMediaInfosToJSON});
}

// The id serves as map key and as objectId, and the name is derived from it: "a-bin" becomes "Bin
// a-bin". The new bin has no parent until place is called.
std::shared_ptr<BinInfos> addBin(ProjectInfos& infos, const std::string& id, bool root = false) {
    auto bin = infos.getOrCreateBinInfos(id);
    bin->objectId = id;
    bin->name = "Bin " + id;
    bin->isRootBin = root;
    return bin;
}

// Files `child` (a bin or a project item) at `index` of `parent`.
template <typename Child>
std::shared_ptr<BinRelativeInfos> place(const std::shared_ptr<BinInfos>& parent,
                                        const std::shared_ptr<Child>& child, int16_t index) {
    // One position object links both directions: the parent lists it among its children and the
    // child refers to it as its own place.
    auto position = std::make_shared<BinRelativeInfos>();
    position->index = index;
    position->parentBin = parent;
    // The branch is chosen at compile time because the two child members have different types, and
    // the assignment of the other branch would not compile.
    if constexpr (std::is_same_v<Child, BinInfos>) {
        position->isBin = true;
        position->childBin = child;
    } else {
        position->childProjectItem = child;
    }
    // Filing a child a second time replaces its own place, while the parent keeps both entries.
    // The bin test uses this to get a duplicate child.
    child->binPosition = position;
    parent->children.push_back(position);
    return position;
}

// The map key is the node id if there is one, otherwise the uid: ("uid-1", "node-1") is stored
// under "node-1", ("style") under "style". The objectId is the uid in both cases.
std::shared_ptr<ProjectItemInfos> addItem(ProjectInfos& infos, const std::string& uid,
                                          const std::string& nodeId = "") {
    auto item = infos.getOrCreateProjectItemInfos(nodeId.empty() ? uid : nodeId);
    item->objectId = uid;
    item->nodeId = nodeId;
    item->name = "Item " + uid;
    return item;
}

// The path is both key and mediaPath. It may be empty, which one test below uses for a medium that
// must be skipped.
std::shared_ptr<MediaInfos> addMedia(ProjectInfos& infos, const std::string& path) {
    auto media = infos.getOrCreateMediaInfos(path);
    media->mediaPath = path;
    return media;
}

} // namespace

// Each part writes its key even with nothing to list, and the keys follow the order in which the
// parts are passed.
TEST(ProjectInfosJsonMedia, EmptyProjectGivesEmptyObjects) {
    ProjectInfos infos;
    EXPECT_EQ(jsonOf(infos, {&ProjectInfos::addMediaInfosToJSON, &ProjectInfos::addProjectItemInfosToJSON,
                             &ProjectInfos::addBinInfosToJSON}),
              R"({"MediaInfos":{},"ProjectItemInfos":{},"BinsInfos":{"PrProjXMLInfos":{}}})");
}

TEST(ProjectInfosJsonMedia, BinsRootFirstWithPlacesAndDistinctChildren) {
    ProjectInfos infos;
    // By id "zroot" would sort last, so its first place in the output comes from the root flag.
    auto root = addBin(infos, "zroot", true);
    auto sub = addBin(infos, "a-bin");
    auto smart = addBin(infos, "m-smart");
    smart->isSmartBin = true;
    place(root, sub, 3);
    auto item = addItem(infos, "uid-1", "node-1");
    // The same item is filed twice, yet the expected list holds "uid-1" once. The list uses object
    // ids, not the node id "node-1".
    place(sub, item, 0);
    place(sub, item, 1);
    EXPECT_EQ(binsJson(infos),
              R"({"BinsInfos":{"PrProjXMLInfos":{)"
              R"("zroot":{"objectId":"zroot","name":"Bin zroot","itemObjectIdList":["a-bin"],)"
              R"("isRootBin":true},)"
              R"("a-bin":{"objectId":"a-bin","name":"Bin a-bin","binObjectId":"zroot",)"
              R"("binIndex":"3","itemObjectIdList":["uid-1"]},)"
              R"("m-smart":{"objectId":"m-smart","name":"Bin m-smart","isSmartBin":true}}}})");
}

TEST(ProjectInfosJsonMedia, BinChildWhoseTargetIsGoneIsAnError) {
    for (const bool childIsBin : {true, false}) {
        ProjectInfos infos;
        auto root = addBin(infos, "root", true);
        // The position is flagged as bin or item but gets no child, which is the state the writer
        // has to reject. The same text is expected in the log and in the exception.
        auto position = std::make_shared<BinRelativeInfos>();
        position->isBin = childIsBin;
        root->children.push_back(position);
        const std::string expected =
            childIsBin ? "Bin Child is Bin but binObject attached is nullptr for binID : root"
                       : "Bin Child is ProjectItem but ProjectItem attached is nullptr for binID : root";
        // Created anew in each round, so that the second round does not see the message of the
        // first.
        LogCapture log(QV_LOG_ERR);
        try {
            binsJson(infos);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), expected);
        }
        EXPECT_THAT(log.messages(), testing::ElementsAre(expected));
    }
}

TEST(ProjectInfosJsonMedia, ProjectItemFieldsInOrder) {
    ProjectInfos infos;
    auto root = addBin(infos, "root", true);
    auto media = addMedia(infos, "/m/a.mov");
    auto proxy = addMedia(infos, "/m/a_proxy.mov");
    auto sequence = infos.getOrCreateSequenceInfos("seq");
    sequence->ID = "seq";
    // A parent style without a place in a bin. It is expected neither as an entry of its own nor
    // among the projectItemDeps of the effects below.
    auto style = addItem(infos, "style");
    style->isParentStyle = true;
    auto linked = addItem(infos, "linked", "node-linked");
    // This place does not show up in the output, because the item has a node id. The item "uid"
    // has none and is therefore written with binObjectId and indexInBin.
    place(root, linked, 1);
    auto item = addItem(infos, "uid");
    place(root, item, 0);
    item->binPath = "";
    item->medias = {media};
    item->proxyMedia = proxy;
    item->sequence = sequence;
    // Linked twice but written once, by node id.
    item->linkedProjectItems = {linked, linked};
    item->isSubclip = true;
    item->subclipStartOffset = 10;
    item->subclipEndOffset = 20;
    // Written as the number 1, while the other flags are written as true.
    item->subclipHasHardBounds = true;
    item->isInterpretedFootage = true;
    item->footageInterpretationFrameRateTicks = 1001;
    item->isUsed = true;
    // An effect is listed by its match name, then by its name, and as "Unknown Effect" if both are
    // empty. Repeated effects stay in the list, while the items and sequences they depend on are
    // written once.
    EffectInfos first;
    first.matchName = "AE.Blur";
    first.projectItemDeps = {linked, style};
    first.sequenceDeps = {sequence, sequence};
    EffectInfos nameless;
    EffectInfos named;
    named.name = "Display";
    item->effects = {first, first, nameless, named};
    auto used = std::make_shared<TrackItemInfos>();
    used->objectId = "ti-used";
    used->isUsed = true;
    auto unused = std::make_shared<TrackItemInfos>();
    unused->objectId = "ti-unused";
    // A copy of the used track item, so that the component flag alone explains why its node id is
    // missing from trackItemNodeIdList.
    auto component = std::make_shared<TrackItemInfos>(*used);
    component->nodeId = "ti-component";
    component->isMergedClipComponent = true;
    item->graphicTrackItemRefs = {used, unused};
    // Of these four entries one id remains: the unused item and the component are left out and the
    // repeated item counts once. It has no node id, so its object id is written.
    item->trackItems = {used, unused, component, used};
    EXPECT_EQ(
        itemsJson(infos),
        R"({"ProjectItemInfos":{)"
        R"("node-linked":{"PrProjXMLInfos":{"name":"Item linked","binPath":"","projectItem_nodeId":"node-linked"}},)"
        R"("uid":{"PrProjXMLInfos":{"name":"Item uid","mediaPath":"/m/a.mov","binPath":"",)"
        R"("projectItem_nodeId":"","binObjectId":"root","indexInBin":"0","isSequence":true,)"
        R"("graphicTrackItemRefs":["ti-used"],"linkedProjectItems":["node-linked"],"isSubclip":true,)"
        R"("subclipStartOffset":10,"subclipEndOffset":20,"subclipHasHardBounds":1,)"
        R"("isInterpretedFootage":true,"footageInterpretationFrameRateTicks":1001,)"
        R"("proxyPath":"/m/a_proxy.mov","isUsed":true,)"
        R"("effects":["AE.Blur","AE.Blur","Unknown Effect","Display"],)"
        R"("projectItemDeps":["node-linked"],"sequenceDeps":["seq"],"trackItemNodeIdList":["ti-used"]}}}})");
}

// The shape of mediaPath depends on the item. A merged clip gets an array of distinct paths, so
// {a, b, a} gives two entries and no media an empty array. Another item with several media gets an
// empty text and a logged error, and one without media gets no key.
TEST(ProjectInfosJsonMedia, MediaPathVariantsAndMissingBinPlace) {
    ProjectInfos infos;
    auto a = addMedia(infos, "/a");
    auto b = addMedia(infos, "/b");
    auto merged = addItem(infos, "merged", "n1");
    merged->isMergedClip = true;
    merged->medias = {a, b, a};
    auto emptyMerged = addItem(infos, "merged-empty", "n2");
    emptyMerged->isMergedClip = true;
    auto several = addItem(infos, "several", "n3");
    several->medias = {a, b};
    // A subclip gets its offsets and bounds even when they are 0.
    auto subclip = addItem(infos, "plain", "n4");
    subclip->isSubclip = true;
    // With neither node id nor place the item cannot be located. That is logged, but the item is
    // still written, without the bin keys.
    auto unplaced = addItem(infos, "unplaced");
    LogCapture log(QV_LOG_ERR);
    EXPECT_EQ(
        itemsJson(infos),
        R"({"ProjectItemInfos":{)"
        R"("n1":{"PrProjXMLInfos":{"name":"Item merged","mediaPath":["/a","/b"],"binPath":"",)"
        R"("projectItem_nodeId":"n1","isMergedClip":true}},)"
        R"("n2":{"PrProjXMLInfos":{"name":"Item merged-empty","mediaPath":[],"binPath":"",)"
        R"("projectItem_nodeId":"n2","isMergedClip":true}},)"
        R"("n3":{"PrProjXMLInfos":{"name":"Item several","mediaPath":"","binPath":"",)"
        R"("projectItem_nodeId":"n3"}},)"
        R"("n4":{"PrProjXMLInfos":{"name":"Item plain","binPath":"","projectItem_nodeId":"n4",)"
        R"("isSubclip":true,"subclipStartOffset":0,"subclipEndOffset":0,"subclipHasHardBounds":0}},)"
        R"("unplaced":{"PrProjXMLInfos":{"name":"Item unplaced","binPath":"","projectItem_nodeId":""}}}})");
    EXPECT_THAT(
        log.messages(),
        testing::ElementsAre("multiple mediaPath detected for non merged clip, for projectItem: several - "
                             "Item several",
                             "Error in BinRelativeInfos for ProjectItem unplaced"));
}

TEST(ProjectInfosJsonMedia, MediaFieldsAndSkippedMedia) {
    ProjectInfos infos;
    auto item = addItem(infos, "uid", "node");
    auto other = addItem(infos, "other");
    auto video = addMedia(infos, "/v.mov");
    // The values agree with each other: 250 times the 10160640000 ticks of the timebase gives
    // 2540160000000.
    video->durationFile = 250;
    video->durationFileTicks = 2540160000000;
    video->timebaseFile = 25.0;
    video->timebaseFileTicks = 10160640000;
    video->sampleRate = 48000;
    video->mediaType = "video";
    video->isStillImage = true;
    // The item is repeated to show that ids are written once. "other" has no node id, so its
    // object id takes that place.
    video->projectItems = {item, item, other};
    video->proxyProjectItems = {other};
    auto trackItem = std::make_shared<TrackItemInfos>();
    trackItem->objectId = "ti";
    // These track items appear just as the flag hasOriginalAudioTrackItems, whereas
    // trackItemsDirectDep lists the ids.
    video->originalAudioTrackItems = {trackItem};
    video->trackItemsDirectDep = {trackItem};
    video->conformAudioPath = "/c.cfa";
    video->audioPeakPath = "/p.pek";
    video->isUsed = true;
    // Added after the video but expected before it, as media are written in path order. Zero
    // durations are kept, while the unset sample rate is left out.
    auto audio = addMedia(infos, "/a.wav");
    audio->mediaType = "audio";
    // Proxies, previews and media with an empty path get no entry. The proxy stays out even though
    // a project item refers to it.
    addMedia(infos, "/proxy.mov")->isProxy = true;
    infos.filePathToMediaInfos["/proxy.mov"]->proxyProjectItems = {item};
    addMedia(infos, "/preview.mov")->isPreviewMedia = true;
    addMedia(infos, "")->mediaType = "video";
    EXPECT_EQ(
        mediaJson(infos),
        R"({"MediaInfos":{)"
        R"("/a.wav":{"PrProjXMLInfos":{"mediaPath":"/a.wav","durationFile":0,"durationFileTicks":0,)"
        R"("timebaseFile":0.0,"timebaseFileTicks":0,"mediaType":"audio"}},)"
        R"("/v.mov":{"PrProjXMLInfos":{"mediaPath":"/v.mov","durationFile":250,)"
        R"("durationFileTicks":2540160000000,"timebaseFile":25.0,"timebaseFileTicks":10160640000,)"
        R"("sampleRate":48000,"mediaType":"video","isStillImage":true,"hasOriginalAudioTrackItems":true,)"
        R"("projectItemNodeIdList":["node","other"],"projectItemNodeIdListAsProxy":["other"],)"
        R"("trackItemsDirectDep":["ti"],"conformAudioPath":"/c.cfa","audioPeakPath":"/p.pek",)"
        R"("isUsed":true}}}})");
}

TEST(ProjectInfosJsonMedia, DetachedStyleItemIsLeftOut) {
    ProjectInfos infos;
    auto root = addBin(infos, "root", true);
    // Without a place in a bin a parent style is dropped. The second style differs in having one
    // and is written, although the place itself does not appear because of its node id.
    addItem(infos, "loose", "n-loose")->isParentStyle = true;
    auto placed = addItem(infos, "placed", "n-placed");
    placed->isParentStyle = true;
    place(root, placed, 0);
    EXPECT_EQ(itemsJson(infos), R"({"ProjectItemInfos":{"n-placed":{"PrProjXMLInfos":{"name":"Item placed",)"
                                R"("binPath":"","projectItem_nodeId":"n-placed","isParentStyle":true}}}})");
}
