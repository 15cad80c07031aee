/*
 * Reads small hand-built XML fragments of tracks, clip items and transitions, and checks the
 * records the reader leaves in the project. The reading tests join elements into one text, pass it
 * through readTracks, then look the records up by id with recordOf in the project's lists. Records
 * point to each other through weak pointers, so the project has to stay alive while a test follows
 * them. A reference alone is enough to create the record it names, and several checks lock such
 * records although their own element is absent from the text.
 */
#include "PrProjXML/XML_Parsing/prprojXML_TrackReaders.h"

#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using dmtest::element;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

namespace {

std::shared_ptr<ProjectInfosXML> readTracks(const std::string& xml, bool fillPrProIDs = true) {
    return dmtest::readWith({prprojXML::addAllSequenceInfosToList}, xml, fillPrProIDs);
}

// Turns the weak links of a track into plain (index, id) pairs, so that a matcher can compare
// order, index and id in one go. Each link is locked and dereferenced straight away, so the
// project that holds the records must still be alive.
template <typename T>
std::vector<std::pair<int, std::string>>
indexedIds(const std::vector<std::pair<int, std::weak_ptr<T>>>& children) {
    std::vector<std::pair<int, std::string>> ids;
    for (const auto& [index, child] : children)
        ids.emplace_back(index, child.lock()->id.Str());
    return ids;
}

// A child line of a track, `tabs` deeper than the element's own lines.
std::string trackItemRefLine(const std::string& index, const std::string& id, size_t tabs = 0) {
    return std::string(tabs, '\t') + "<TrackItem Index=\"" + index + "\" ObjectRef=\"" + id + "\"/>";
}

// The rules for an index: a readable one is kept, an unreadable one becomes -1 and the item stays
// listed, and an item with an empty Index or no ObjectRef is dropped. The entry "ignored" sits
// under ClipTrack but outside ClipItems, so it must not appear.
TEST(TrackReaders, ClipTrackListsClipThenTransitionItems) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = readTracks(element(
        "VideoClipTrack", "ObjectUID", "t1",
        {"<ClipTrack Version=\"2\">", trackItemRefLine("9", "ignored"), "<ClipItems Version=\"3\">",
         "\t<TrackItems Version=\"1\">", trackItemRefLine("1", "99", 2), trackItemRefLine("0", "98", 2),
         trackItemRefLine("ab", "97", 2), "\t\t<TrackItem Index=\"2\" Ref=\"96\"/>", "\t</TrackItems>",
         "</ClipItems>", std::string("<TransitionItems Version=\"3\">").append(trackItemRefLine("0", "x1")),
         trackItemRefLine("1", "x2", 1), "\t<TrackItem Index=\"\" ObjectRef=\"x3\"/>",
         trackItemRefLine("99999999999", "x4", 1), "</TransitionItems>", "<ChannelType>1</ChannelType>",
         "<Components ObjectRef=\"88\"/>", "<ParentStyle ObjectURef=\"style\"/>"}));
    const auto track = recordOf<TrackXMLInfos>(project->trackInfos, "t1");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->type, 1);
    EXPECT_EQ(track->channelType, 1);
    EXPECT_EQ(track->components, "88");
    // The XML does carry a ParentStyle, but a video clip track leaves it unread.
    EXPECT_EQ(track->parentStyle, "");
    // Items keep the order of the XML and are not sorted by index: 1 comes before 0. "ab" gives -1
    // with id 97 kept, while the line with Ref instead of ObjectRef leaves no entry.
    EXPECT_THAT(indexedIds(track->clipItems), ElementsAre(Pair(1, "99"), Pair(0, "98"), Pair(-1, "97")));
    // x1 is found although it shares a line with the opening TransitionItems tag. 99999999999 is
    // above the largest 32-bit int, 2147483647, so x4 gets -1 just as text that is no number does;
    // x3, with its empty index, is missing.
    EXPECT_THAT(indexedIds(track->transitionItems),
                ElementsAre(Pair(0, "x1"), Pair(1, "x2"), Pair(-1, "x4")));
    // Components stay a text: no chain is made for them.
    EXPECT_TRUE(project->componentChainInfos.empty());

    // Four bad items give four messages, in the order the items stand in the XML. The two failed
    // conversions name the text and the track; the two dropped items name just the track.
    std::vector<std::string> messages;
    for (const auto& line : dmtest::loggedLines()) {
        EXPECT_EQ(line.function, "fillTrackTag");
        messages.push_back(line.message);
    }
    EXPECT_THAT(
        messages,
        ElementsAre(
            "When getting Clip index from Track - Impossible to convert index to Str. Str : ab Track ID : t1",
            "Impossible to get Value and Index from Clip TrackItem tag in Track : t1",
            "Impossible to get Value and Index from Transition TrackItem tag in Track : t1",
            "When getting Transition index from Track - Impossible to convert index to Str. Str : "
            "99999999999 Track ID : t1"));
}

// The same child lines go into three kinds of track, so any difference between the records comes
// from the element name alone. ClipItems is left without a closing tag, and the audio track still
// lists its item.
TEST(TrackReaders, CaptionAndAudioMixTracksReadOnlyTheirParentStyle) {
    const std::vector<std::string> lines = {"<ParentStyle ObjectURef=\"style-1\"/>",
                                            "<ChannelType>1</ChannelType>", "<Components ObjectRef=\"96\"/>",
                                            "<ClipItems Version=\"3\">", trackItemRefLine("0", "99")};
    const auto project = readTracks(element("CaptionDataClipTrack", "ObjectUID", "c1", lines) +
                                    element("AudioMixTrack", "ObjectID", "82", lines) +
                                    element("AudioClipTrack", "ObjectUID", "a1", lines));
    for (const char* id : {"c1", "82"}) {
        SCOPED_TRACE(id);
        const auto track = recordOf<TrackXMLInfos>(project->trackInfos, id);
        EXPECT_EQ(track->type, 3);
        EXPECT_EQ(track->parentStyle, "style-1");
        // 999 is the value a new TrackXMLInfos starts with, so it shows that ChannelType was
        // passed over although the XML holds a 1.
        EXPECT_EQ(track->channelType, 999);
        EXPECT_EQ(track->components, "");
        EXPECT_THAT(track->clipItems, IsEmpty());
    }
    // The audio clip track is the mirror image: it takes the channel type, components and clip
    // items, and leaves the parent style empty.
    const auto audio = recordOf<TrackXMLInfos>(project->trackInfos, "a1");
    EXPECT_EQ(audio->type, 2);
    EXPECT_EQ(audio->parentStyle, "");
    EXPECT_EQ(audio->channelType, 1);
    EXPECT_EQ(audio->components, "96");
    EXPECT_THAT(indexedIds(audio->clipItems), ElementsAre(Pair(0, "99")));
}

// Where a tag stands decides whether it counts. The ID inside TrackItem's Node wins over the one
// directly under ClipTrackItem, and the IsMuted after the closing ClipTrackItem tag does not
// disturb the value read inside.
TEST(TrackReaders, ClipTrackItemFields) {
    const auto project =
        readTracks(element("VideoClipTrackItem", "ObjectID", "99",
                           {"<ClipTrackItem Version=\"8\">", "\t<ComponentOwner Version=\"1\">",
                            "\t\t<Components ObjectRef=\"117\"/>", "\t</ComponentOwner>",
                            "\t<TrackItem Version=\"3\">", "\t\t<Node Version=\"1\">", "\t\t\t<ID>42</ID>",
                            "\t\t</Node>", "\t\t<Start>1262874412800</Start>", "\t\t<End>2525748825600</End>",
                            "\t\t<IsMuted>true</IsMuted>", "\t</TrackItem>", "\t<ID>ignored</ID>",
                            "\t<SubClip ObjectRef=\"118\"/>", "\t<OriginalSubClip ObjectRef=\"119\"/>",
                            "\t<HeadTransition ObjectRef=\"x1\"/>", "\t<TailTransition ObjectRef=\"x2\"/>",
                            "</ClipTrackItem>", "<IsMuted>perhaps</IsMuted>"}) +
                   element("AudioClipTrackItem", "ObjectID", "87", {"<ID>7</ID>"}));
    const auto item = recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "99");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isAudio);
    EXPECT_EQ(item->prProID, "42");
    // Both times are far above the 32-bit range, so start and end need a 64-bit type all the way
    // from the text to the record.
    EXPECT_EQ(item->start, 1262874412800);
    EXPECT_EQ(item->end, 2525748825600);
    EXPECT_TRUE(item->isMuted);
    EXPECT_EQ(item->components.lock(), recordOf<ComponentChainXMLInfos>(project->componentChainInfos, "117"));
    EXPECT_EQ(item->subClip.lock(), recordOf<SubClipXMLInfos>(project->subClipInfos, "118"));
    EXPECT_EQ(item->originalSubClip.lock(), recordOf<SubClipXMLInfos>(project->subClipInfos, "119"));
    EXPECT_EQ(item->headTransition.lock()->id, "x1");
    EXPECT_EQ(item->tailTransition.lock()->id, "x2");
    // The sub clip record exists because the item refers to it, but no element with id 118 was
    // read, so the reference does not count as valid. The transition test below shows the opposite
    // case.
    EXPECT_FALSE(project->isRefValid(item->subClip, false));

    const auto audio = recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "87");
    EXPECT_TRUE(audio->isAudio);
    // This item's ID stands directly under the element with no TrackItem around it, so it is not
    // taken; start and end keep 0 for want of any tag.
    EXPECT_EQ(audio->prProID, "");
    EXPECT_EQ(audio->start, 0);
    EXPECT_EQ(audio->end, 0);
}

// With the flag off, both kinds of item keep an empty prProID although their XML holds an ID.
TEST(TrackReaders, WithoutPrProIDsNoTrackItemReadsItsID) {
    const auto project =
        readTracks(element("VideoClipTrackItem", "ObjectID", "99",
                           {"<TrackItem Version=\"3\"><ID>42</ID>", "</TrackItem>"}) +
                       element("VideoTransitionTrackItem", "ObjectID", "x1", {"<ID>43</ID>"}),
                   false);
    EXPECT_EQ(recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "99")->prProID, "");
    EXPECT_EQ(recordOf<TransitionTrackItemXMLInfos>(project->transitionTrackItemInfos, "x1")->prProID, "");
}

// The track and the clip item both name x1 before its own element appears. The record made for the
// first reference must be reused for the second and then filled in place; a fresh record for the
// element would leave both links pointing at an empty one.
TEST(TrackReaders, TransitionFieldsAndBothRoutesReachOneRecord) {
    const auto project = readTracks(
        element("VideoClipTrack", "ObjectUID", "t1",
                {"<TransitionItems Version=\"3\">", trackItemRefLine("0", "x1"), "</TransitionItems>"}) +
        element("VideoClipTrackItem", "ObjectID", "99", {"<HeadTransition ObjectRef=\"x1\"/>"}) +
        element("AudioTransitionTrackItem", "ObjectID", "x1",
                {"<TransitionTrackItem Version=\"1\">", "\t<ID>5</ID>", "\t<Start>10</Start>",
                 "\t<End>20</End>", "\t<HasIncomingClip>true</HasIncomingClip>",
                 "\t<HasOutgoingClip>true</HasOutgoingClip>", "\t<DisplayName>Cross Dissolve</DisplayName>",
                 "\t<MatchName>AE.ADBE Cross Dissolve</MatchName>", "</TransitionTrackItem>"}));
    const auto transition = recordOf<TransitionTrackItemXMLInfos>(project->transitionTrackItemInfos, "x1");
    ASSERT_NE(transition, nullptr);
    // A default record has this false, so it tells a transition whose element was read from one
    // that was merely referred to.
    EXPECT_TRUE(transition->initialised);
    EXPECT_TRUE(transition->isAudio);
    EXPECT_EQ(transition->prProID, "5");
    EXPECT_EQ(transition->start, 10);
    EXPECT_EQ(transition->end, 20);
    EXPECT_TRUE(transition->hasIncomingClip);
    EXPECT_TRUE(transition->hasOutgoingClip);
    EXPECT_EQ(transition->displayName, "Cross Dissolve");
    EXPECT_EQ(transition->matchName, "AE.ADBE Cross Dissolve");

    const auto track = recordOf<TrackXMLInfos>(project->trackInfos, "t1");
    const auto item = recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "99");
    // These compare pointers, not contents: two equal copies of the transition would fail.
    EXPECT_EQ(track->transitionItems.at(0).second.lock(), transition);
    EXPECT_EQ(item->headTransition.lock(), transition);
    EXPECT_TRUE(project->isRefValid(item->headTransition, false));
}

// Other tests read these defaults as "tag not found", so changing one here means checking them
// too. Type 0 differs from the 1, 2 and 3 that the video clip, audio clip and remaining tracks
// receive.
TEST(TrackReaders, RecordDefaults) {
    const TransitionTrackItemXMLInfos transition;
    EXPECT_FALSE(transition.initialised);
    EXPECT_FALSE(transition.isAudio);
    EXPECT_EQ(transition.start, 0);
    EXPECT_EQ(transition.end, 0);
    EXPECT_FALSE(transition.hasIncomingClip);
    EXPECT_FALSE(transition.hasOutgoingClip);
    const TrackXMLInfos track;
    EXPECT_EQ(track.type, 0);
    EXPECT_EQ(track.channelType, 999);
}

} // namespace
