/*
 * Pins the JSON written for sequences, their track items and transitions, and for the tree of
 * nested sequences. A test puts track items into the numbered tracks of a sequence and compares
 * either the whole document or, through itemFields, the keys of one track item. Some keys appear
 * just with the option qvWarpAllInfos, which is set on the ProjectInfos before the JSON is
 * produced. The tree is written by a separate part that follows the child links from sequences
 * without parents.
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

// This one part writes two top-level keys, first TrackItemInfos and then Sequences.
std::string sequencesJson(ProjectInfos& infos) {
    return jsonOf(infos, {&ProjectInfos::addSequenceInfosToJSON});
}

std::string treeJson(ProjectInfos& infos) {
    return jsonOf(infos, {&ProjectInfos::addSequenceTreeInfosToJSON});
}

// Used by default, because an unused sequence is left out of the Sequences object and its track
// items could not be tested there.
std::shared_ptr<SequenceInfos> addSequence(ProjectInfos& infos, const std::string& id, bool used = true) {
    auto sequence = infos.getOrCreateSequenceInfos(id);
    sequence->ID = id;
    sequence->sequenceName = "Seq " + id;
    sequence->isUsed = used;
    return sequence;
}

// A resolved clip: none of the flags that default to true for an unresolved one.
std::shared_ptr<TrackItemInfos> addTrackItem(ProjectInfos& infos, const std::string& objectId,
                                             const std::string& nodeId = "") {
    auto item = std::make_shared<TrackItemInfos>();
    item->objectId = objectId;
    item->nodeId = nodeId;
    item->name = "Clip " + objectId;
    item->isTimeRemap = false;
    item->isSpeedReversed = false;
    item->hasFrameHold = false;
    // Being in this map is not what gets a track item written. Tests below put unregistered items
    // straight into a track and still find them in the output.
    infos.objectIDToTrackItemInfos[objectId] = item;
    return item;
}

// The fields of the single track item `item` of a used sequence.
std::string itemFields(ProjectInfos& infos, const std::shared_ptr<TrackItemInfos>& item,
                       bool onAudio = false) {
    // The fixed id explains the SequenceId "s" in the expected texts. The item sits at track 0,
    // index 0.
    auto sequence = addSequence(infos, "s");
    (onAudio ? sequence->audio : sequence->video)[0].trackItems[0] = item;
    // Track items are written before sequences, so the first marker found belongs to the item. The
    // cut runs from behind that marker to the next pair of closing braces, which means that the
    // fields themselves must not contain such a pair. A document with the fields
    // "name":"x","end":0 gives back just that text, without braces.
    const std::string text = sequencesJson(infos);
    const std::string begin = "\"PrProjXMLInfos\":{";
    const size_t start = text.find(begin) + begin.size();
    return text.substr(start, text.find("}}", start) - start);
}

} // namespace

// The first two keys hold objects, whereas the tree is an array, also when empty.
TEST(ProjectInfosJsonSequences, EmptyProject) {
    ProjectInfos infos;
    EXPECT_EQ(
        jsonOf(infos, {&ProjectInfos::addSequenceInfosToJSON, &ProjectInfos::addSequenceTreeInfosToJSON}),
        R"({"TrackItemInfos":{},"Sequences":{},"SequenceTree":[]})");
}

TEST(ProjectInfosJsonSequences, SmallProjectWithTracksItemsAndTransitions) {
    ProjectInfos infos;
    auto sequence = addSequence(infos, "seq");
    sequence->sequenceFrameRateTicks = 10160640000;
    sequence->sequenceSampleRateTicks = 5292000;
    // Both previews share one path, which is expected once in previewPaths.
    sequence->previews[1].path = "/p.mpg";
    sequence->previews[0].path = "/p.mpg";
    auto projectItem = infos.getOrCreateProjectItemInfos("pi");
    projectItem->objectId = "pi";
    // Without a node id the item is written under its object id, together with idIsPrProjId and
    // its track and item index as text. The second item has a node id and gets none of these three
    // keys.
    auto first = addTrackItem(infos, "t1");
    first->projectItem_ref = projectItem;
    first->start = 0;
    first->end = 100;
    first->outPoint = 100;
    first->isUsed = true;
    auto second = addTrackItem(infos, "t2", "node-2");
    second->start = 100;
    second->end = 200;
    auto transition = std::make_shared<TransitionInfos>();
    transition->typeTransition = "Cross Dissolve";
    // The transition spans the cut at 100, where the first item ends and the second begins. It
    // names them by the ids they are written under, "t1" and "node-2".
    transition->start = 90;
    transition->end = 110;
    transition->inputTrackItem = first;
    transition->outputTrackItem = second;
    sequence->video[0].trackItems[0] = first;
    sequence->video[0].trackItems[1] = second;
    sequence->video[0].transitions[0] = transition;
    // Indexing alone creates the track. Without this statement the empty track "1" would be
    // missing from the expected output.
    sequence->video[1];
    sequence->audio[0].audioTrackType = "AUDIO_STEREO";
    // These three sequences show what is left out: unused ones, merged clips, and those flagged as
    // a graphic reference. The last two are used, so their flags alone decide.
    addSequence(infos, "unused", false);
    addSequence(infos, "merged")->isMergedClip = true;
    addSequence(infos, "graphic")->isAEgraphicRef = true;
    EXPECT_EQ(
        sequencesJson(infos),
        R"({"TrackItemInfos":{)"
        R"("t1":{"PrProjXMLInfos":{"name":"Clip t1","isAudio":false,"SequenceId":"seq","idIsPrProjId":true,)"
        R"("trackIndex":"0","trackItemIndex":"0","projectItem_ref":"pi","start":0,"end":100,"inPoint":0,)"
        R"("outPoint":100,"isUsed":true}},)"
        R"("node-2":{"PrProjXMLInfos":{"name":"Clip t2","isAudio":false,"SequenceId":"seq","start":100,)"
        R"("end":200,"inPoint":0,"outPoint":0}}},)"
        R"("Sequences":{"seq":{"PrProjXMLInfos":{"sequenceName":"Seq seq",)"
        R"("sequenceFrameRateTicks":10160640000,"sequenceSampleRateTicks":5292000,)"
        R"("previewPaths":["/p.mpg"]},)"
        R"("video":{"0":{"trackItem":{"0":"t1","1":"node-2"},"transition":{"0":{"PrProjXMLInfos":{)"
        R"("typeTransition":"Cross Dissolve","start":90,"end":110,"inputTrackItem":"t1",)"
        R"("outputTrackItem":"node-2"}}}},"1":{"trackItem":{},"transition":{}}},)"
        R"("audio":{"0":{"audioTrackType":"AUDIO_STEREO","trackItem":{},"transition":{}}}}}})");
}

TEST(ProjectInfosJsonSequences, UnlinkedTransitionIsLoggedAndWritten) {
    ProjectInfos infos;
    auto sequence = addSequence(infos, "seq");
    // With no track item on either side, the input and output keys are omitted and an error is
    // logged. The transition is still written, with an empty type and a zero range.
    auto transition = std::make_shared<TransitionInfos>();
    sequence->audio[2].transitions[4] = transition;
    LogCapture log(QV_LOG_ERR);
    EXPECT_THAT(sequencesJson(infos), testing::HasSubstr(R"("transition":{"4":{"PrProjXMLInfos":{)"
                                                         R"("typeTransition":"","start":0,"end":0}}})"));
    EXPECT_THAT(log.messages(),
                testing::ElementsAre(
                    "Transition in seq seq - Video Track : 2 - Index 4 has not linked trackItems !"));
}

TEST(ProjectInfosJsonSequences, TrackItemConditionalKeys) {
    {
        ProjectInfos infos;
        // Created without addTrackItem to keep the flags that default to true, which is why speed
        // reversal, time remap and a frame hold of 0 are expected.
        auto item = std::make_shared<TrackItemInfos>();
        item->objectId = "unresolved";
        // A lone {-1, -1} pair gives no key. In the next block the same pair stands beside {0,
        // 10}, and both are written.
        item->usedInTimelineParts = {{-1, -1}};
        EXPECT_EQ(itemFields(infos, item),
                  R"("name":"","isAudio":false,"SequenceId":"s","idIsPrProjId":true,"trackIndex":"0",)"
                  R"("trackItemIndex":"0","start":0,"end":0,"inPoint":0,"outPoint":0,"isSpeedReversed":true,)"
                  R"("isTimeRemap":true,"frameHold":0)");
    }
    {
        ProjectInfos infos;
        auto item = addTrackItem(infos, "remix", "n");
        auto linked = addTrackItem(infos, "linked", "n-linked");
        auto media = infos.getOrCreateMediaInfos("/other");
        media->mediaPath = "/other";
        // This item gets trackIndex and trackItemIndex although it has a node id, but not
        // idIsPrProjId.
        item->isRemixClip = true;
        item->usedInTimelineParts = {{-1, -1}, {0, 10}};
        item->speed = "2";
        // The multicam flag has no key of its own here; what shows is the selected track index.
        item->isMulticam = true;
        item->multicamSelectedTrackIndex = 3;
        item->isMuted = true;
        item->hasKeyFrames = true;
        item->isAdjustmentLayer = true;
        item->audioGain = "1.5";
        // The repeated link is expected once, by node id.
        item->filteredLinkedTrackItems = {linked, linked};
        item->mediaOtherDep = media;
        EXPECT_EQ(
            itemFields(infos, item),
            R"("name":"Clip remix","isAudio":false,"SequenceId":"s","trackIndex":"0","trackItemIndex":"0",)"
            R"("start":0,"end":0,"inPoint":0,"outPoint":0,"usedInTimelineParts":[[-1,-1],[0,10]],)"
            R"("speed":"2","multicamSelectedTrackIndex":3,"isMuted":true,"hasKeyFrames":true,)"
            R"("isRemixClip":true,"isAdjustmentLayer":true,"audioGain":"1.5",)"
            R"("filteredLinkedTrackItems":["n-linked"],"mediaOtherDep":"/other")");
    }
}

// Which built-in effects are omitted depends on the track. On video the motion and opacity effects
// disappear and the volume effects stay, on audio it is the reverse. Other effects stay in order,
// including repeats.
TEST(ProjectInfosJsonSequences, EffectsLeaveOutBuiltInsOfTheirKind) {
    ProjectInfos infos;
    auto dependency = infos.getOrCreateProjectItemInfos("dep");
    dependency->objectId = "dep";
    // A parent style that is in no bin, so it must not appear in projectItemDeps. The other
    // dependency is shared by several effects and is listed once.
    auto detachedStyle = infos.getOrCreateProjectItemInfos("style");
    detachedStyle->objectId = "style";
    detachedStyle->isParentStyle = true;
    auto item = addTrackItem(infos, "i", "n");
    for (const char* matchName : {"AE.ADBE Motion", "AE.ADBE Opacity", "Internal Volume Mono",
                                  "Internal Volume Stereo", "AE.Blur", "AE.Blur", ""}) {
        EffectInfos effect;
        effect.matchName = matchName;
        effect.projectItemDeps = {dependency, detachedStyle};
        item->effects.push_back(effect);
    }
    // This is the effect with the empty match name, so it falls back to its name. The one added
    // next has neither and becomes "Unknown Effect".
    item->effects.back().name = "Shown by name";
    item->effects.push_back(EffectInfos());
    EXPECT_THAT(itemFields(infos, item),
                testing::HasSubstr(
                    R"("effects":["Internal Volume Mono","Internal Volume Stereo","AE.Blur","AE.Blur",)"
                    R"("Shown by name","Unknown Effect"],"projectItemDeps":["dep"])"));
    // A separate ProjectInfos is used because itemFields reads the first track item written, and
    // here the video item must not be in the way.
    ProjectInfos audioInfos;
    auto audioItem = std::make_shared<TrackItemInfos>(*item);
    EXPECT_THAT(itemFields(audioInfos, audioItem, true),
                testing::HasSubstr(R"("effects":["AE.ADBE Motion","AE.ADBE Opacity","AE.Blur","AE.Blur",)"
                                   R"("Shown by name","Unknown Effect"])"));
}

TEST(ProjectInfosJsonSequences, QvWarpKeysOnlyWithTheOption) {
    ProjectInfos infos;
    auto item = addTrackItem(infos, "i", "n");
    // Just the keyframe flag is set, so scaleHeightHasKeyframes is expected without a scaleHeight
    // value.
    item->scaleHeight.hasKeyframes = true;
    item->scaleWidth.value = 50.0;
    item->uniformScale.value = false;
    item->position.value = {0.25, 0.5};
    item->blendMode.value = 1;
    // The key carries the position in this list. The second entry gives volume1 and
    // volume1HasKeyframes, the third gives volume2, and the first, with 0.177827939391 and no
    // keyframes, gives no key.
    item->volume = {{false, 0.177827939391}, {true, 0.5}, {false, 1.0}};
    const std::string common = R"("name":"Clip i","isAudio":false,"SequenceId":"s","start":0,"end":0,)"
                               R"("inPoint":0,"outPoint":0)";
    // The same item without the option shows none of the values set above. With it, the additional
    // keys follow the common ones.
    EXPECT_EQ(itemFields(infos, item), common);
    ProjectInfos warpInfos;
    warpInfos.options.qvWarpAllInfos = true;
    EXPECT_EQ(itemFields(warpInfos, item),
              common +
                  R"(,"position":[0.25,0.5],"scaleHeightHasKeyframes":true,"scaleWidth":50.0,)"
                  R"("uniformScale":false,"blendMode":"Dissolve","volume1":0.5,"volume1HasKeyframes":true,)"
                  R"("volume2":1.0)");
}

// Mode 0 gives neither key nor message. Mode 2 has no name, so the key is omitted and an error
// names the track item. Modes 25 and 31 are written by name.
TEST(ProjectInfosJsonSequences, BlendModeNamesAndGaps) {
    for (const auto& [mode, expected] : std::vector<std::pair<int, std::string>>{
             {0, ""}, {2, ""}, {25, R"(,"blendMode":"Substract")"}, {31, R"(,"blendMode":"Luminosity")"}}) {
        ProjectInfos infos;
        infos.options.qvWarpAllInfos = true;
        auto item = addTrackItem(infos, "obj", "node");
        item->blendMode.value = mode;
        LogCapture log(QV_LOG_ERR);
        const std::string fields = itemFields(infos, item);
        // The text "outPoint":0 is 12 characters long, so this keeps what follows it. That works
        // because outPoint is the last common key and stays 0 here.
        EXPECT_EQ(fields.substr(fields.find("\"outPoint\":0") + 12), expected) << mode;
        if (mode == 2)
            EXPECT_THAT(
                log.messages(),
                testing::ElementsAre("Blend Mode value is UNKNOWN - TrackItem ID : node - ObjectID obj"));
        else
            EXPECT_THAT(log.messages(), testing::IsEmpty());
    }
}

TEST(ProjectInfosJsonSequences, QvWarpSequenceFields) {
    ProjectInfos infos;
    infos.options.qvWarpAllInfos = true;
    // Field type 0, this color space and the untouched pixel aspect ratio give no keys. Width and
    // height are written in any case, as the zeros of the second sequence show.
    auto standard = addSequence(infos, "a");
    standard->fieldType = 0;
    standard->width = 1920;
    standard->height = 1080;
    standard->colorSpace = "BT.709 RGB Full";
    auto odd = addSequence(infos, "b");
    // A value without a name is written as its number in text form, "7". The aspect ratio becomes
    // an array of numerator and denominator.
    odd->fieldType = 7;
    odd->pixelAspectRatio.numerator = 10;
    odd->pixelAspectRatio.denominator = 11;
    odd->colorSpace = "Rec. 2100 PQ";
    EXPECT_EQ(
        sequencesJson(infos),
        R"({"TrackItemInfos":{},"Sequences":{)"
        R"("a":{"PrProjXMLInfos":{"sequenceName":"Seq a","sequenceFrameRateTicks":0,)"
        R"("sequenceSampleRateTicks":0,"width":1920,"height":1080},"video":{},"audio":{}},)"
        R"("b":{"PrProjXMLInfos":{"sequenceName":"Seq b","sequenceFrameRateTicks":0,)"
        R"("sequenceSampleRateTicks":0,"fieldType":"7","pixelAspectRatio":[10,11],"width":0,"height":0,)"
        R"("colorSpace":"Rec. 2100 PQ"},"video":{},"audio":{}}}})");
}

TEST(ProjectInfosJsonSequences, InterlacedFieldTypesByName) {
    for (const auto& [fieldType, name] : std::vector<std::pair<uint8_t, std::string>>{
             {1, "Upper Field First"}, {2, "Lower Field First"}, {3, "Unknown"}}) {
        ProjectInfos infos;
        infos.options.qvWarpAllInfos = true;
        addSequence(infos, "s")->fieldType = fieldType;
        // The neighboring keys are part of the searched text, so both the full name and its
        // position are checked. On failure the type is printed as int, since a uint8_t would come
        // out as a character.
        EXPECT_NE(
            sequencesJson(infos).find(R"("sequenceSampleRateTicks":0,"fieldType":")" + name + R"(","width")"),
            std::string::npos)
            << int(fieldType);
    }
}

// Sequences without parents are the roots, and an unused one counts too, as "a" shows. The merged
// clip has no parents either but is left out.
TEST(ProjectInfosJsonSequences, TreeOfRootsWithDistinctChildren) {
    ProjectInfos infos;
    auto rootA = addSequence(infos, "a", false);
    auto rootB = addSequence(infos, "b");
    rootB->isMulticamClip = true;
    auto shared = addSequence(infos, "shared");
    addSequence(infos, "merged")->isMergedClip = true;
    // The child is listed once under "a" despite the repeated link, and again in full under "b",
    // since distinctness applies per parent. Having parents keeps it from also being a root.
    rootA->childrenSequence = {shared, shared};
    rootB->childrenSequence = {shared};
    shared->parentSequences = {rootA, rootB};
    EXPECT_EQ(
        treeJson(infos),
        R"({"SequenceTree":[)"
        R"({"name":"Seq a","ID":"a","childrenSequence":[{"name":"Seq shared","ID":"shared","childrenSequence":[]}]},)"
        R"({"name":"Seq b","ID":"b","isMulticamClip":true,"childrenSequence":[)"
        R"({"name":"Seq shared","ID":"shared","childrenSequence":[]}]}]})");
}

TEST(ProjectInfosJsonSequences, TreeDepthLimitAndCycles) {
    // The two values sit on either side of the limit. The loop below creates one sequence more
    // than `depth`, so 10000 links from s0 to s10000 are accepted and one more link throws.
    for (const int depth : {10000, 10001}) {
        ProjectInfos infos;
        std::vector<std::shared_ptr<SequenceInfos>> chain;
        for (int i = 0; i <= depth; ++i)
            chain.push_back(addSequence(infos, "s" + std::to_string(i)));
        for (int i = 0; i < depth; ++i) {
            chain[i]->childrenSequence = {chain[i + 1]};
            chain[i + 1]->parentSequences = {chain[i]};
        }
        // The part is called directly, because just the walk matters here and not the resulting
        // text.
        QV_JSON json;
        json.initEmptyJSON(true);
        if (depth == 10000)
            EXPECT_NO_THROW(infos.addSequenceTreeInfosToJSON(json));
        else
            EXPECT_THROW(infos.addSequenceTreeInfosToJSON(json), std::runtime_error);
    }
    ProjectInfos infos;
    auto root = addSequence(infos, "root");
    // A sequence that is its own child. It has parents and so is no root, which is why a separate
    // root is needed to lead the walk into the cycle. The expected error is the one for the
    // recursion level, so the depth limit is what ends the cycle.
    auto loop = addSequence(infos, "loop");
    root->childrenSequence = {loop};
    loop->childrenSequence = {loop};
    loop->parentSequences = {root, loop};
    QV_JSON json;
    json.initEmptyJSON(true);
    try {
        infos.addSequenceTreeInfosToJSON(json);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "recursiveSequenceTree recursive level too high!");
    }
}
