/*
 * Checks the table of readers for sequences, track groups, tracks, track items, previews and
 * persistent groups. One test streams one element per row and looks up each record in the map it
 * belongs to; another registers just two rows to show that an opening marker doesn't match a
 * longer element name. The last compares the table's markers and order, and asks for rows outside
 * it. Several element kinds share a map, so the type or isAudio value stored by the row is what
 * separates them later.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"

#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/TransitionTrackItemXMLInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gtest/gtest.h>

using dmtest::element;
using dmtest::recordOf;

namespace {

// Every row opens on its own element and fills a record of its own map, initialised, with the
// row's type where the record keeps it.
TEST(SequenceInfos, EachRowReadsItsElement) {
    // Ids need to differ within a map, since elements that share an id there would fill the same
    // record. Sequences and the clip tracks carry ObjectUID, whereas the other elements carry
    // ObjectID; a snippet with the wrong attribute would not match the row's id marker.
    const auto project = dmtest::readWith(
        {prprojXML::addAllSequenceInfosToList},
        element("Sequence", "ObjectUID", "s1", {}) + element("VideoTrackGroup", "ObjectID", "g1", {}) +
            element("AudioTrackGroup", "ObjectID", "g2", {}) +
            element("DataTrackGroup", "ObjectID", "g3", {}) +
            element("VideoClipTrack", "ObjectUID", "t1", {}) +
            element("AudioClipTrack", "ObjectUID", "t2", {}) +
            element("CaptionDataClipTrack", "ObjectUID", "t3", {}) +
            element("AudioMixTrack", "ObjectID", "t4", {}) +
            element("VideoTransitionTrackItem", "ObjectID", "x1", {}) +
            element("AudioTransitionTrackItem", "ObjectID", "x2", {}) +
            element("VideoClipTrackItem", "ObjectID", "i1", {}) +
            element("AudioClipTrackItem", "ObjectID", "i2", {}) +
            element("PreviewMediaSerializer", "ObjectID", "p1", {}) +
            element("PersistentGroup", "ObjectID", "pg1", {}) + element("Link", "ObjectID", "pg2", {}));

    EXPECT_TRUE(recordOf<SequenceXMLInfos>(project->sequencesInfos, "s1")->initialised);
    // std::pair is spelled out because the loop has to deduce the element type of the braced list,
    // which it can't do from bare nested braces. The three group kinds share trackGroupsInfos and
    // are told apart by type: 1 for video, 2 for audio and 3 for data.
    for (const auto& [id, type] : {std::pair{"g1", 1}, std::pair{"g2", 2}, std::pair{"g3", 3}}) {
        const auto group = recordOf<TrackGroupXMLInfos>(project->trackGroupsInfos, id);
        ASSERT_NE(group, nullptr) << id;
        EXPECT_TRUE(group->initialised);
        EXPECT_EQ(group->type, type) << id;
    }
    // Caption tracks and audio mix tracks both get type 3, so the type alone doesn't say which
    // element a track came from. The mix track is identified by ObjectID and the others by
    // ObjectUID, yet the four records live in the same map.
    for (const auto& [id, type] :
         {std::pair{"t1", 1}, std::pair{"t2", 2}, std::pair{"t3", 3}, std::pair{"t4", 3}}) {
        const auto track = recordOf<TrackXMLInfos>(project->trackInfos, id);
        // The id is added to the failure text because one statement serves several records, and
        // the test ends here before a null pointer is used.
        ASSERT_NE(track, nullptr) << id;
        EXPECT_TRUE(track->initialised);
        EXPECT_EQ(track->type, type) << id;
    }
    for (const auto& [id, isAudio] : {std::pair{"x1", false}, std::pair{"x2", true}}) {
        const auto transition = recordOf<TransitionTrackItemXMLInfos>(project->transitionTrackItemInfos, id);
        ASSERT_NE(transition, nullptr) << id;
        EXPECT_TRUE(transition->initialised);
        EXPECT_EQ(transition->isAudio, isAudio) << id;
    }
    for (const auto& [id, isAudio] : {std::pair{"i1", false}, std::pair{"i2", true}}) {
        const auto clipItem = recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, id);
        ASSERT_NE(clipItem, nullptr) << id;
        EXPECT_TRUE(clipItem->initialised);
        EXPECT_EQ(clipItem->isAudio, isAudio) << id;
    }
    EXPECT_TRUE(
        recordOf<PreviewsMediaSerializerXMLInfos>(project->previewsMediaSerializerInfos, "p1")->initialised);
    // Link elements are stored as persistent groups too, so pg1 and pg2 are looked up in the same
    // map.
    EXPECT_TRUE(recordOf<PersistentGroupXMLInfos>(project->persistentGroupInfos, "pg1")->initialised);
    EXPECT_TRUE(recordOf<PersistentGroupXMLInfos>(project->persistentGroupInfos, "pg2")->initialised);
}

// "VideoClipTrackItem" begins with "VideoClipTrack". If the track row's marker lost its trailing
// blank, each such track item would also open a track and create a bogus record in trackInfos.
TEST(SequenceInfos, TrackBeginMarkersDoNotOpenOnTrackItems) {
    const auto project = dmtest::readWith(
        {[](std::shared_ptr<ProjectInfosXML> index, std::vector<XML_TAG_PROCESSED>& list) {
            // Just the two rows under test are registered, through getSequenceInfos instead of the
            // function that adds the full table. With no row present for the longer names, a
            // record in either map can come from nothing but a wrong match.
            list.push_back(prprojXML::getSequenceInfos(index, prprojXML::kVideoClipTrackRow));
            list.push_back(prprojXML::getSequenceInfos(index, prprojXML::kPersistentGroupRow));
        }},
        element("VideoClipTrackItem", "ObjectID", "i1", {}) +
            element("PersistentGroupX", "ObjectID", "x", {}));
    EXPECT_TRUE(project->trackInfos.empty());
    EXPECT_TRUE(project->persistentGroupInfos.empty());
}

TEST(SequenceInfos, TableRowsAndRegistration) {
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> list;
    // The list is given one entry before the table is added. This shows that registration appends
    // to what is there, and it is why the rows are then expected from position 1 instead of 0.
    list.push_back(prprojXML::getSequenceInfos(project, prprojXML::kSequenceRow));
    prprojXML::addAllSequenceInfosToList(project, list);
    // Order matters as well as content, because a row is also requested by its number. The mix
    // track row comes last, after Link, and not beside the other tracks; moving it up would shift
    // the numbers of the rows behind it.
    dmtest::expectRows(list, 1,
                       {{"<Sequence ", "</Sequence>", "ObjectUID=\"", 0},
                        {"<VideoTrackGroup ", "</VideoTrackGroup>", "ObjectID=\"", 0},
                        {"<AudioTrackGroup ", "</AudioTrackGroup>", "ObjectID=\"", 1},
                        {"<DataTrackGroup ", "</DataTrackGroup>", "ObjectID=\"", 2},
                        {"<VideoClipTrack ", "</VideoClipTrack>", "ObjectUID=\"", 0},
                        {"<AudioClipTrack ", "</AudioClipTrack>", "ObjectUID=\"", 1},
                        {"<CaptionDataClipTrack ", "</CaptionDataClipTrack>", "ObjectUID=\"", 2},
                        {"<VideoTransitionTrackItem ", "</VideoTransitionTrackItem>", "ObjectID=\"", 0},
                        {"<AudioTransitionTrackItem ", "</AudioTransitionTrackItem>", "ObjectID=\"", 1},
                        {"<VideoClipTrackItem ", "</VideoClipTrackItem>", "ObjectID=\"", 0},
                        {"<AudioClipTrackItem ", "</AudioClipTrackItem>", "ObjectID=\"", 1},
                        {"<PreviewMediaSerializer ", "</PreviewMediaSerializer>", "ObjectID=\"", 1},
                        {"<PersistentGroup ", "</PersistentGroup>", "ObjectID=\"", 0},
                        {"<Link ", "</Link>", "ObjectID=\"", 0},
                        {"<AudioMixTrack ", "</AudioMixTrack>", "ObjectID=\"", 2}},
                       project);
    // Fifteen rows are numbered 0 to 14, so 15 and -1 are the nearest numbers on either side.
    // Adding a row means raising the 15 as well.
    dmtest::expectUnknownRows([&](int row) { return prprojXML::getSequenceInfos(project, row); }, {15, -1});
}

} // namespace
