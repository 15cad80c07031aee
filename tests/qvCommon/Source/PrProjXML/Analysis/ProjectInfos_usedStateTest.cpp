/*
 * Builds small project graphs in memory and checks which records the used-state walk marks and
 * which stretches of each clip it records. A test creates sequences, clips, project items and
 * media through one helper, links them, sets options, and only then starts the walk, which reads
 * the finished graph. The walk goes from a sequence to its clips, on to their project items, media
 * and effects, and into nested sequences with the stretch the parent clip shows. Results are read
 * back from isUsed and usedInTimelineParts, where -1 stands for an open start or end. The
 * recursion tests also pin the depth limits and the error texts.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace dmtest;
using Parts = std::vector<std::pair<int64_t, int64_t>>;

namespace {

// Records built directly; every clip is a plain one (no remap, not reversed, no frame hold).
class UsedStateProject {
public:
    ProjectInfos infos;

    std::shared_ptr<SequenceInfos> sequence(const std::string& id) {
        auto sequence = infos.getOrCreateSequenceInfos(id);
        sequence->ID = id;
        return sequence;
    }

    // In and out points start equal to the timeline start and end, so source time and timeline
    // time agree until a test overrides them. Tests that nest a sequence usually move the in and
    // out points afterwards to choose the stretch that is shown.
    std::shared_ptr<TrackItemInfos> clip(const std::shared_ptr<SequenceInfos>& sequence, int64_t start,
                                         int64_t end, bool onAudio = false, int trackIndex = 0) {
        auto item = std::make_shared<TrackItemInfos>();
        // The map size is read before the item is inserted, so ids run ti0, ti1, ti2 within one
        // project. They stay unique because nothing here removes an entry.
        item->objectId = "ti" + std::to_string(infos.objectIDToTrackItemInfos.size());
        item->start = start;
        item->end = end;
        item->inPoint = start;
        item->outPoint = end;
        item->isTimeRemap = false;
        item->isSpeedReversed = false;
        item->hasFrameHold = false;
        item->isAudioClip = onAudio;
        infos.objectIDToTrackItemInfos[item->objectId] = item;
        TrackInfos& track = onAudio ? sequence->audio[trackIndex] : sequence->video[trackIndex];
        // The next free key is the current size, so clips on a track are keyed 0, 1, 2 in the
        // order they are added, whatever their times are.
        track.trackItems[static_cast<int>(track.trackItems.size())] = item;
        return item;
    }

    std::shared_ptr<ProjectItemInfos> projectItem(const std::string& id) {
        auto item = infos.getOrCreateProjectItemInfos(id);
        item->objectId = id;
        return item;
    }

    std::shared_ptr<MediaInfos> media(const std::string& path) {
        auto media = infos.getOrCreateMediaInfos(path);
        media->mediaPath = path;
        return media;
    }

    // `clip` shows `nested` through a project item of its own.
    void show(const std::shared_ptr<TrackItemInfos>& clip, const std::shared_ptr<SequenceInfos>& nested) {
        // The id derives from the clip's id, so two calls for different clips never share a
        // project item. A test that wants two clips on one project item has to copy
        // projectItem_ref instead.
        auto item = projectItem("pi-" + clip->objectId);
        item->sequence = nested;
        // The link is set in both directions. Calling this again for the same nested sequence
        // replaces its back link with the newer item, while the earlier clip keeps its own.
        nested->projectItem = item;
        clip->projectItem_ref = item;
    }

    void walk(const std::shared_ptr<SequenceInfos>& start) {
        // Starts at depth 0 with no parent clip and with both bounds open, so the start sequence
        // counts as used from end to end.
        infos.addUsedStateRecursively(0, start, nullptr, -1, -1);
    }
};

// Makes an effect whose only dependency is a project item, so the walk can reach that item through
// an effect and not through a clip or link.
EffectInfos effectOn(const std::shared_ptr<ProjectItemInfos>& item) {
    EffectInfos effect;
    effect.projectItemDeps.push_back(item);
    return effect;
}

// The same for a sequence, which lets a test reach a sequence without any clip that shows it.
EffectInfos effectOn(const std::shared_ptr<SequenceInfos>& sequence) {
    EffectInfos effect;
    effect.sequenceDeps.push_back(sequence);
    return effect;
}

// Runs `walk` and checks that it stops with the recursion error `text`.
template <typename Walk>
void expectRecursionError(Walk walk, const char* text) {
    // Returning normally is reported as a failure, so a walk that silently accepts a cycle does
    // not pass. Exceptions of other types are not caught here and fail the test through the
    // framework. The text is compared exactly because sequences and project items report different
    // errors.
    try {
        walk();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

} // namespace

// Checks the list that usedInTimelineParts is built on: parts stay sorted and disjoint, and a new
// part absorbs whatever it overlaps or touches.
TEST(UsedStateParts, MergesOverlappingAndTouchingParts) {
    struct Case {
        const char* name;
        Parts stored;
        std::pair<int64_t, int64_t> part;
        Parts expected;
    };
    // In a pair, -1 in first place means open start and in second place open end, so neither may
    // be compared as an ordinary time. Adding {5, 8} to {0, 3} and {6, 10} leaves the first part
    // alone, since 5 lies past 3, and stretches the second to {5, 10}. Adding {3, 5} to {0, 3}
    // gives {0, 5}, because a shared boundary counts as joined.
    const std::vector<Case> cases = {
        {"joins the part it overlaps", {{0, 3}, {6, 10}}, {5, 8}, {{0, 3}, {5, 10}}},
        {"open start", {{0, 3}}, {-1, 2}, {{-1, 3}}},
        {"apart", {{0, 3}}, {4, 5}, {{0, 3}, {4, 5}}},
        {"touching", {{0, 3}}, {3, 5}, {{0, 5}}},
        {"spans two", {{0, 3}, {6, 10}}, {2, 7}, {{0, 10}}},
        {"inserted first", {{4, 5}}, {0, 1}, {{0, 1}, {4, 5}}},
        {"open end swallows the rest", {{0, 3}, {6, 10}}, {2, -1}, {{0, -1}}},
        {"whole", {{0, 3}}, {-1, -1}, {{-1, -1}}},
        {"into nothing", {}, {7, 9}, {{7, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The merge changes the vector in place, so it works on a copy of the constant case.
        Parts parts = c.stored;
        ProjectInfos::mergeUsedPart(parts, c.part);
        EXPECT_EQ(parts, c.expected);
    }
}

// Places one record behind each kind of link, so a link the walk stops following shows up as one
// particular record left unused.
TEST(UsedStateWalk, StartSequenceUsesEveryItemWholeWithItsItemsAndMedia) {
    UsedStateProject p;
    auto top = p.sequence("top");
    auto video = p.clip(top, 0, kTicksPerSecond);
    auto audio = p.clip(top, 0, kTicksPerSecond, true);
    auto item = p.projectItem("clip");
    auto linked = p.projectItem("linked");
    auto proxy = p.media("/proxy.mov");
    auto file = p.media("/file.mov");
    auto linkedFile = p.media("/linked.wav");
    auto other = p.media("/other.dat");
    auto unused = p.media("/unused.mov");
    item->medias.push_back(file);
    item->proxyMedia = proxy;
    item->linkedProjectItems.push_back(linked);
    // The two items link to each other, so following links must also end when it comes back to
    // where it began.
    linked->linkedProjectItems.push_back(item);
    linked->medias.push_back(linkedFile);
    video->projectItem_ref = item;
    // This clip has no project item. Its media is reached only through the direct dependency.
    audio->mediaOtherDep = other;
    auto style = p.projectItem("style");
    // The style hangs off the sequence's data entry and not off a clip, so it is found only if the
    // walk looks there as well.
    top->data[0].parentStyle = style;

    p.walk(top);

    EXPECT_TRUE(top->isUsed);
    for (const auto& clip : {video, audio}) {
        EXPECT_TRUE(clip->isUsed);
        EXPECT_EQ(clip->usedInTimelineParts, (Parts{{-1, -1}}));
    }
    for (const auto& projectItem : {item, linked, style})
        EXPECT_TRUE(projectItem->isUsed) << projectItem->objectId.Str();
    for (const auto& media : {proxy, file, linkedFile, other})
        EXPECT_TRUE(media->isUsed) << media->mediaPath.Str();
    // Nothing refers to this media, which shows that being registered in the project is not enough
    // to be used.
    EXPECT_FALSE(unused->isUsed);
}

// The stretch passed down is the parent's in to out, 10 s to 20 s, and not its place on the
// timeline. Putting the parent at 100 s to 110 s makes a mix-up visible, since no nested clip
// reaches that far.
TEST(UsedStateWalk, NestedSequenceShownInPartUsesOnlyThatStretch) {
    UsedStateProject p;
    auto top = p.sequence("top");
    auto nested = p.sequence("nested");
    auto parent = p.clip(top, 100 * kTicksPerSecond, 110 * kTicksPerSecond);
    parent->inPoint = 10 * kTicksPerSecond;
    parent->outPoint = 20 * kTicksPerSecond;
    p.show(parent, nested);
    // These two clips only touch the stretch, one ending at 10 s and the other starting at 20 s.
    // Unlike in the merging of parts, touching does not count here, so both stay unused.
    auto endsAtIn = p.clip(nested, 0, 10 * kTicksPerSecond);
    auto startsAtOut = p.clip(nested, 20 * kTicksPerSecond, 30 * kTicksPerSecond);
    // Each of the three clips that overlap in time gets a track of its own. They cover a cut at
    // the start, a cut at the end and no cut.
    auto head = p.clip(nested, 5 * kTicksPerSecond, 15 * kTicksPerSecond, false, 1);
    auto tail = p.clip(nested, 12 * kTicksPerSecond, 30 * kTicksPerSecond, false, 2);
    auto inside = p.clip(nested, 11 * kTicksPerSecond, 19 * kTicksPerSecond, false, 3);
    auto headMedia = p.media("/head.mov");
    auto headItem = p.projectItem("headItem");
    headItem->medias.push_back(headMedia);
    head->projectItem_ref = headItem;
    auto skippedMedia = p.media("/skipped.mov");
    auto skippedItem = p.projectItem("skippedItem");
    skippedItem->medias.push_back(skippedMedia);
    endsAtIn->projectItem_ref = skippedItem;

    p.walk(top);

    EXPECT_TRUE(nested->isUsed);
    EXPECT_FALSE(endsAtIn->isUsed);
    EXPECT_FALSE(startsAtOut->isUsed);
    // Skipping a clip must also skip what lies behind it, otherwise its project item and media
    // would be reported as used.
    EXPECT_FALSE(skippedItem->isUsed);
    EXPECT_FALSE(skippedMedia->isUsed);
    EXPECT_TRUE(headMedia->isUsed);
    // A bound is recorded only where the stretch really cuts the clip. The head runs from 5 s to
    // 15 s, so it is cut at 10 s and keeps an open end. The tail runs from 12 s to 30 s, so it
    // keeps an open start and is cut at 20 s. The clip from 11 s to 19 s is not cut at all and
    // becomes {-1, -1}.
    EXPECT_EQ(head->usedInTimelineParts, (Parts{{10 * kTicksPerSecond, -1}}));
    EXPECT_EQ(tail->usedInTimelineParts, (Parts{{-1, 20 * kTicksPerSecond}}));
    EXPECT_EQ(inside->usedInTimelineParts, (Parts{{-1, -1}}));
}

// The nested item is longer than the stretch on both sides, so both bounds of the result come from
// the parent's settings and neither is hidden as -1 by the item's own edges.
TEST(UsedStateWalk, ParentClipShapesTheStretch) {
    struct Case {
        const char* name;
        void (*setUp)(TrackItemInfos& parent, SequenceInfos& nested);
        Parts expected;
    };
    // The parent shows 10 s to 20 s of a nested sequence holding one item from 0 s to 40 s.
    const std::vector<Case> cases = {
        {"reversed mirrors inside the original duration",
         [](TrackItemInfos& parent, SequenceInfos& nested) {
             // Playing backwards swaps and mirrors the bounds against the original duration of 40
             // s: 40 - 20 = 20 s becomes the start and 40 - 10 = 30 s the end.
             parent.isSpeedReversed = true;
             nested.originalDuration = 40 * kTicksPerSecond;
         },
         {{20 * kTicksPerSecond, 30 * kTicksPerSecond}}},
        {"frame hold takes one frame",
         [](TrackItemInfos& parent, SequenceInfos& nested) {
             // A held frame replaces the in to out stretch. What remains is one frame from 15 s,
             // and its length comes from the nested sequence's frame duration, here a 25th of a
             // second.
             parent.hasFrameHold = true;
             parent.frameHold = 15 * kTicksPerSecond;
             nested.sequenceFrameRateTicks = kTicksPerSecond / 25;
         },
         {{15 * kTicksPerSecond, 15 * kTicksPerSecond + kTicksPerSecond / 25}}},
        {"time remap uses it whole",
         [](TrackItemInfos& parent, SequenceInfos&) { parent.isTimeRemap = true; },
         {{-1, -1}}},
        {"merged clip is used whole",
         [](TrackItemInfos&, SequenceInfos& nested) { nested.isMergedClip = true; },
         {{-1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsedStateProject p;
        auto top = p.sequence("top");
        auto nested = p.sequence("nested");
        auto parent = p.clip(top, 0, 10 * kTicksPerSecond);
        parent->inPoint = 10 * kTicksPerSecond;
        parent->outPoint = 20 * kTicksPerSecond;
        p.show(parent, nested);
        auto item = p.clip(nested, 0, 40 * kTicksPerSecond);
        // The case changes the records after they are linked and before the walk, so the plain
        // defaults from the helper are overridden in time.
        c.setUp(*parent, *nested);
        p.walk(top);
        EXPECT_EQ(item->usedInTimelineParts, c.expected);
    }
}

// The parent has no length on the timeline but shows 2 s of source, so a speed taken as source
// length over timeline length would divide by zero. The expected part shows that the result is
// still the plain in to out stretch.
TEST(UsedStateWalk, ZeroLengthParentWithTransitionsAndPartsStaysFinite) {
    UsedStateProject p;
    auto top = p.sequence("top");
    auto mid = p.sequence("mid");
    auto nested = p.sequence("nested");
    auto outer = p.clip(top, 0, 10 * kTicksPerSecond);
    // Only 6 s to 8 s of the middle sequence is shown, so the walk reaches the parent with real
    // bounds instead of open ones.
    outer->inPoint = 6 * kTicksPerSecond;
    outer->outPoint = 8 * kTicksPerSecond;
    p.show(outer, mid);
    auto parent = p.clip(mid, 5 * kTicksPerSecond, 5 * kTicksPerSecond);
    parent->inPoint = kTicksPerSecond;
    parent->outPoint = 3 * kTicksPerSecond;
    auto head = p.infos.getOrCreateTransitionsInfos("head");
    // The parent sits at 5 s, outside the shown 6 s to 8 s. Its transitions widen it to 4 s to 9
    // s, which overlaps the stretch, so they are what makes it used.
    head->start = 4 * kTicksPerSecond;
    parent->headTransition = head;
    auto tail = p.infos.getOrCreateTransitionsInfos("tail");
    tail->end = 9 * kTicksPerSecond;
    parent->tailTransition = tail;
    p.show(parent, nested);
    auto item = p.clip(nested, 0, 4 * kTicksPerSecond);

    p.walk(top);

    EXPECT_EQ(item->usedInTimelineParts, (Parts{{kTicksPerSecond, 3 * kTicksPerSecond}}));
}

// Crosses the two options with the parent's kind. By default a video parent uses only video tracks
// and an audio parent only audio tracks, and a multicam parent narrows that to its selected track.
// Either option, where it applies, marks the items on both kinds of track as whole.
TEST(UsedStateWalk, EntirelyUsedOptionsAndTrackChoice) {
    struct Case {
        const char* name;
        bool nestedEntirely;
        bool multicamEntirely;
        bool multicam;
        bool audioParent;
        std::vector<bool> used; // video 0, video 1, audio 0, audio 1
        bool whole;
    };
    const std::vector<Case> cases = {
        {"nested in part, video parent", false, false, false, false, {true, true, false, false}, false},
        {"nested in part, audio parent", false, false, false, true, {false, false, true, true}, false},
        {"nested entirely used", true, false, false, false, {true, true, true, true}, true},
        {"multicam selects one track", false, false, true, false, {false, true, false, false}, false},
        {"multicam selects one audio track", false, false, true, true, {false, false, false, true}, false},
        {"multicam entirely used", false, true, true, true, {true, true, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsedStateProject p;
        p.infos.options.nestedSeqEntirelyUsed = c.nestedEntirely;
        p.infos.options.multicamEntirelyUsed = c.multicamEntirely;
        auto top = p.sequence("top");
        auto nested = p.sequence("nested");
        nested->isMulticamClip = c.multicam;
        auto parent = p.clip(top, 0, 5 * kTicksPerSecond, c.audioParent);
        parent->inPoint = kTicksPerSecond;
        parent->outPoint = 6 * kTicksPerSecond;
        parent->isMulticam = c.multicam;
        // Index 1 selects the second track of the parent's own kind, so a choice that wrongly fell
        // back to the first track would be noticed. Ordinary parents get -1.
        parent->multicamSelectedTrackIndex = c.multicam ? 1 : -1;
        p.show(parent, nested);
        // The order has to match the flags in the case table. A braced list is evaluated from left
        // to right, so the ids follow that order too.
        const std::vector<std::shared_ptr<TrackItemInfos>> items = {
            p.clip(nested, 0, 10 * kTicksPerSecond, false, 0),
            p.clip(nested, 0, 10 * kTicksPerSecond, false, 1),
            p.clip(nested, 0, 10 * kTicksPerSecond, true, 0),
            p.clip(nested, 0, 10 * kTicksPerSecond, true, 1)};
        p.walk(top);
        const Parts expected = c.whole ? Parts{{-1, -1}} : Parts{{kTicksPerSecond, 6 * kTicksPerSecond}};
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->isUsed, c.used[i]) << i;
            // An unused item must also have an empty part list, so a stretch recorded without the
            // flag fails here.
            EXPECT_EQ(items[i]->usedInTimelineParts, items[i]->isUsed ? expected : Parts{}) << i;
        }
    }
}

// A second visit to a sequence already marked as used still has to add its stretch. The clips show
// 1 s to 2 s and 5 s to 6 s, which do not touch, so two separate parts are expected.
TEST(UsedStateWalk, SequenceShownTwiceGetsBothStretches) {
    UsedStateProject p;
    auto top = p.sequence("top");
    auto nested = p.sequence("nested");
    auto first = p.clip(top, 0, kTicksPerSecond);
    first->inPoint = kTicksPerSecond;
    first->outPoint = 2 * kTicksPerSecond;
    auto second = p.clip(top, kTicksPerSecond, 2 * kTicksPerSecond);
    second->inPoint = 5 * kTicksPerSecond;
    second->outPoint = 6 * kTicksPerSecond;
    p.show(first, nested);
    // Both clips share one project item. Using the helper twice would create a second item and
    // replace the sequence's back link.
    second->projectItem_ref = first->projectItem_ref;
    auto item = p.clip(nested, 0, 10 * kTicksPerSecond);

    p.walk(top);

    EXPECT_EQ(item->usedInTimelineParts,
              (Parts{{kTicksPerSecond, 2 * kTicksPerSecond}, {5 * kTicksPerSecond, 6 * kTicksPerSecond}}));
}

// The flag holds back only the marking of the track items inside. The walk still passes through
// them, so their project items and media are marked.
TEST(UsedStateWalk, GraphicReferencedSequenceIsWalkedButItsItemsNotMarked) {
    UsedStateProject p;
    auto top = p.sequence("top");
    auto graphic = p.sequence("graphic");
    graphic->isAEgraphicRef = true;
    auto clip = p.clip(top, 0, kTicksPerSecond);
    clip->effects.push_back(effectOn(graphic));
    auto inner = p.clip(graphic, 0, kTicksPerSecond);
    auto media = p.media("/title.png");
    auto item = p.projectItem("title");
    item->medias.push_back(media);
    inner->projectItem_ref = item;

    p.walk(top);

    EXPECT_TRUE(graphic->isUsed);
    EXPECT_FALSE(inner->isUsed);
    EXPECT_TRUE(item->isUsed);
    EXPECT_TRUE(media->isUsed);
}

// Switching the option off stops the walk at the parent's project item, which is itself still
// marked. A remix sequence is reached through the clip directly and does not depend on the option.
TEST(UsedStateWalk, NestedSequencesAreNotFollowedWhenTheOptionIsOff) {
    UsedStateProject p;
    p.infos.options.getNestedSequencesInfos = false;
    auto top = p.sequence("top");
    auto nested = p.sequence("nested");
    auto remix = p.sequence("remix");
    auto parent = p.clip(top, 0, kTicksPerSecond);
    p.show(parent, nested);
    auto remixClip = p.clip(top, kTicksPerSecond, 2 * kTicksPerSecond, true);
    remixClip->isRemixClip = true;
    remixClip->remixSequence = remix;
    auto remixItem = p.clip(remix, 0, 2 * kTicksPerSecond, true);

    p.walk(top);

    EXPECT_TRUE(parent->projectItem_ref.lock()->isUsed);
    EXPECT_FALSE(nested->isUsed);
    EXPECT_TRUE(remix->isUsed);
    EXPECT_TRUE(remixItem->isUsed);
}

// Each block closes a loop along a different path, since a guard on one path would not stop the
// others. A loop that passes through a sequence gives the sequence error, and one made of project
// items alone gives the project item error.
TEST(UsedStateRecursion, CyclesEndWithTheRecursionError) {
    {
        SCOPED_TRACE("sequence nested in itself through a clip");
        UsedStateProject p;
        auto a = p.sequence("a");
        auto b = p.sequence("b");
        p.show(p.clip(a, 0, kTicksPerSecond), b);
        p.show(p.clip(b, 0, kTicksPerSecond), a);
        expectRecursionError([&]() { p.walk(a); }, "ERROR SEQUENCE USED RECURSIVITY");
    }
    {
        SCOPED_TRACE("sequence reached again through a project item's effect");
        UsedStateProject p;
        auto a = p.sequence("a");
        auto item = p.projectItem("fx");
        item->effects.push_back(effectOn(a));
        p.clip(a, 0, kTicksPerSecond)->projectItem_ref = item;
        expectRecursionError([&]() { p.walk(a); }, "ERROR SEQUENCE USED RECURSIVITY");
    }
    {
        SCOPED_TRACE("project items whose effects depend on each other");
        UsedStateProject p;
        auto a = p.projectItem("a");
        auto b = p.projectItem("b");
        a->effects.push_back(effectOn(b));
        b->effects.push_back(effectOn(a));
        // Enters at the project item level, so no sequence takes part and the sequence guard
        // cannot end this loop.
        expectRecursionError([&]() { p.infos.setProjectItemAndMediaUsedRecursively(0, a); },
                             "ERROR PROJECT ITEM USED RECURSIVITY");
    }
}

// Mutual links are valid, unlike mutual effect dependencies, so the same shape must finish without
// an error and still mark the other item.
TEST(UsedStateRecursion, LinkedItemsThatLinkBackAreNoCycle) {
    UsedStateProject p;
    auto a = p.projectItem("a");
    auto b = p.projectItem("b");
    a->linkedProjectItems.push_back(b);
    b->linkedProjectItems.push_back(a);
    p.infos.setProjectItemAndMediaUsedRecursively(0, a);
    EXPECT_TRUE(b->isUsed);
}

// Pins the sequence limit from both sides. With 10001 sequences the last one lies 10000 nestings
// below the start and is still reached. One more sequence makes the walk throw.
TEST(UsedStateRecursion, ChainsDeeperThanTheLimitsThrow) {
    struct Case {
        const char* name;
        int length;
        bool throws;
    };
    for (const Case& c : {Case{"at the limit", 10001, false}, Case{"beyond the limit", 10002, true}}) {
        SCOPED_TRACE(c.name);
        UsedStateProject p;
        std::vector<std::shared_ptr<SequenceInfos>> chain;
        for (int i = 0; i < c.length; ++i)
            chain.push_back(p.sequence("s" + std::to_string(i)));
        // Every clip covers the same second with matching in and out points, so the stretch never
        // becomes empty and the chain is followed to its end.
        for (int i = 0; i + 1 < c.length; ++i)
            p.show(p.clip(chain[i], 0, kTicksPerSecond), chain[i + 1]);
        if (c.throws) {
            expectRecursionError([&]() { p.walk(chain.front()); }, "ERROR SEQUENCE USED RECURSIVITY");
        } else {
            p.walk(chain.front());
            EXPECT_TRUE(chain.back()->isUsed);
        }
    }
    {
        SCOPED_TRACE("project items through effects");
        UsedStateProject p;
        std::vector<std::shared_ptr<ProjectItemInfos>> chain;
        // Project items have a much lower limit: 102 of them, the last lying 101 steps below the
        // first, are already too many. No shorter chain is tried, so the exact limit is not fixed
        // here.
        for (int i = 0; i < 102; ++i)
            chain.push_back(p.projectItem("p" + std::to_string(i)));
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            chain[i]->effects.push_back(effectOn(chain[i + 1]));
        expectRecursionError([&]() { p.infos.setProjectItemAndMediaUsedRecursively(0, chain.front()); },
                             "ERROR PROJECT ITEM USED RECURSIVITY");
    }
}

// Two clips at each of 63 steps give 2^63 paths from the first level to the last. There is no time
// check. A walk that followed every path would simply never finish.
TEST(UsedStateRecursion, SequenceShownTwiceAtEveryLevelIsWalkedInLinearTime) {
    UsedStateProject p;
    std::vector<std::shared_ptr<SequenceInfos>> levels;
    for (int i = 0; i < 64; ++i)
        levels.push_back(p.sequence("s" + std::to_string(i)));
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        p.show(p.clip(levels[i], 0, kTicksPerSecond), levels[i + 1]);
        // Reuses the project item that the helper has just attached to the next level, so this
        // line has to come after it.
        p.clip(levels[i], kTicksPerSecond, 2 * kTicksPerSecond)->projectItem_ref = levels[i + 1]->projectItem;
    }
    // Makes both clips ask for the whole next level. Otherwise each would pass down its own
    // second, and the paths would not multiply.
    p.infos.options.nestedSeqEntirelyUsed = true;
    p.walk(levels.front());
    EXPECT_TRUE(levels.back()->isUsed);
}

// Contradictory transitions are reported but do not stop the walk. The head starts at 11 s, after
// its clip's start at 10 s, and the tail ends at 19 s, before its clip's end at 20 s.
TEST(UsedStateLog, TransitionContradictionsAreLogged) {
    LogCapture log(QV_LOG_ERR);
    UsedStateProject p;
    auto top = p.sequence("top");
    auto nested = p.sequence("nested");
    auto parent = p.clip(top, 10 * kTicksPerSecond, 20 * kTicksPerSecond);
    auto lateHead = p.infos.getOrCreateTransitionsInfos("late");
    lateHead->start = 11 * kTicksPerSecond;
    parent->headTransition = lateHead;
    p.show(parent, nested);
    auto item = p.clip(nested, 10 * kTicksPerSecond, 20 * kTicksPerSecond);
    auto earlyTail = p.infos.getOrCreateTransitionsInfos("early");
    earlyTail->end = 19 * kTicksPerSecond;
    item->tailTransition = earlyTail;

    p.walk(top);

    // The order is part of the check: the parent's message comes before that of the clip nested
    // below it.
    EXPECT_THAT(log.messages(),
                testing::ElementsAre("Transition Start is not inferior than TrackItem Start !",
                                     "Output Transition has End lower than clip end !"));
}
