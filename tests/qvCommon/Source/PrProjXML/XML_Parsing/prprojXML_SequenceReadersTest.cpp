/*
 * Checks how the readers for sequences, preview serializers and persistent groups treat the lines
 * inside their elements. Each snippet is read with the full sequence table registered, and the
 * resulting records are compared by id or by pointer. The main subject is state: the same kind of
 * reference line counts or is ignored depending on which container line came before it. The tests
 * also cover references to records whose element comes later or not at all.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SequenceReaders.h"

#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gtest/gtest.h>

using dmtest::element;
using dmtest::recordOf;

namespace {

// Registers the sequence table alone, so elements outside it, such as Media, exist in these tests
// merely as placeholders made by references.
std::shared_ptr<ProjectInfosXML> readSequences(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllSequenceInfosToList}, xml);
}

using dmtest::idsOf;

using Ids = std::vector<std::string>;

// TrackGroups switches on the reading of Second lines, and PersistentGroupContainer switches over
// to Link and Group lines. Thus "before" and "early" come too soon and "after" too late. The
// closing TrackGroups tag does not end the first state, so g2 still counts. Within the container,
// Other and GroupX are ignored, which means the name must match in full.
TEST(SequenceReaders, SequenceSubStatesDecideWhichReferencesCount) {
    const auto project = readSequences(element(
        "Sequence", "ObjectUID", "s1",
        {"<Second ObjectRef=\"before\"/>", "<Group Index=\"0\" ObjectRef=\"early\"/>",
         "<TrackGroups Version=\"1\">", "\t<TrackGroup Version=\"1\" Index=\"0\">",
         "\t\t<Second ObjectRef=\"g1\"/>", "\t</TrackGroup>", "</TrackGroups>", "<Second ObjectRef=\"g2\"/>",
         "<Second ObjectRef=\"\"/>", "<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>",
         "<PersistentGroupContainer Version=\"1\">", "\t<Second ObjectRef=\"after\"/>",
         "\t<Link Index=\"0\" ObjectRef=\"12\"/>", "\t<Group Index=\"1\" ObjectRef=\"13\"/>",
         "\t<Other ObjectRef=\"14\"/>", "\t<GroupX Index=\"2\" ObjectRef=\"15\"/>",
         "</PersistentGroupContainer>", "<Name>video maquetas 2</Name>"}));
    const auto sequence = recordOf<SequenceXMLInfos>(project->sequencesInfos, "s1");
    ASSERT_NE(sequence, nullptr);
    // Name stands after both containers, so it has to be recognised whatever state the reader is
    // in.
    EXPECT_EQ(sequence->name, "video maquetas 2");
    EXPECT_TRUE(sequence->beSequenceIsMergedClip);
    EXPECT_EQ(idsOf(sequence->trackGroups), (Ids{"g1", "g2"}));
    EXPECT_EQ(idsOf(sequence->persistentGroups), (Ids{"12", "13"}));
    // Just g1 and g2 have been created: neither the ignored references nor the empty one may leave
    // a placeholder behind.
    EXPECT_EQ(project->trackGroupsInfos.size(), 2u);
}

// The sequence is read before its track group exists, so its reference creates the record and the
// later VideoTrackGroup element fills that same object.
TEST(SequenceReaders, TrackGroupsDefinedLaterFillTheSequencePlaceholders) {
    const auto project =
        readSequences(element("Sequence", "ObjectUID", "s1",
                              {"<TrackGroups Version=\"1\">", "<Second ObjectRef=\"g1\"/>"}) +
                      element("VideoTrackGroup", "ObjectID", "g1", {"<FrameRate>8475667200</FrameRate>"}));
    const auto sequence = recordOf<SequenceXMLInfos>(project->sequencesInfos, "s1");
    const auto group = recordOf<TrackGroupXMLInfos>(project->trackGroupsInfos, "g1");
    ASSERT_EQ(sequence->trackGroups.size(), 1u);
    EXPECT_EQ(sequence->trackGroups[0].lock(), group);
    EXPECT_TRUE(group->initialised);
    // 8475667200 is larger than a 32-bit integer can hold, so this also guards the width of the
    // field and of its conversion.
    EXPECT_EQ(group->frameRate, 8475667200);
}

// p1 has full data, p2 has no times and p3 has a start that isn't a number. Start and end are -1
// until a valid number is read, so "soon" and a missing line give the same result.
TEST(SequenceReaders, PreviewMediaSerializer) {
    const auto project = readSequences(
        element("PreviewMediaSerializer", "ObjectID", "p1",
                {"<Media ObjectURef=\"m1\"/>", "<Start>100</Start>", "<End>250</End>"}) +
        element("PreviewMediaSerializer", "ObjectID", "p2", {"<PreviewMedia ObjectURef=\"m2\"/>"}) +
        element("PreviewMediaSerializer", "ObjectID", "p3", {"<Start>soon</Start>"}));
    const auto p1 = recordOf<PreviewsMediaSerializerXMLInfos>(project->previewsMediaSerializerInfos, "p1");
    EXPECT_EQ(p1->media.lock(), recordOf<MediaXMLInfos>(project->mediasInfos, "m1"));
    // The medium is known by reference alone, so it exists but is not initialised.
    EXPECT_FALSE(p1->media.lock()->initialised);
    EXPECT_EQ(p1->start, 100);
    EXPECT_EQ(p1->end, 250);
    // The marker has no leading bracket, so any element whose name ends in Media names the medium.
    const auto p2 = recordOf<PreviewsMediaSerializerXMLInfos>(project->previewsMediaSerializerInfos, "p2");
    EXPECT_EQ(p2->media.lock(), recordOf<MediaXMLInfos>(project->mediasInfos, "m2"));
    EXPECT_EQ(p2->start, -1);
    EXPECT_EQ(p2->end, -1);
    EXPECT_EQ(recordOf<PreviewsMediaSerializerXMLInfos>(project->previewsMediaSerializerInfos, "p3")->start,
              -1);
}

// Items count from the line after TrackItemGroup. "early" comes before it and "same" shares its
// line, so both are skipped. "late" counts although the group has been closed, because the closing
// tag does not reset the state. The repeated 99 is kept twice and the empty reference is dropped,
// which leaves 99, 87, 99, late.
TEST(SequenceReaders, PersistentGroupsAndLinksCountItemsAfterTheirGroupLine) {
    for (const char* kind : {"PersistentGroup", "Link"}) {
        SCOPED_TRACE(kind);
        const auto project = readSequences(
            element(kind, "ObjectID", "12",
                    {"<TrackItem Index=\"0\" ObjectRef=\"early\"/>",
                     "<TrackItemGroup Version=\"1\"><TrackItem Index=\"0\" ObjectRef=\"same\"/>",
                     "\t<TrackItems Version=\"1\">", "\t\t<TrackItem Index=\"0\" ObjectRef=\"99\"/>",
                     "\t\t<TrackItem Index=\"1\" ObjectRef=\"87\"/>",
                     "\t\t<TrackItem Index=\"2\" ObjectRef=\"99\"/>",
                     "\t\t<TrackItem Index=\"3\" ObjectRef=\"\"/>", "\t</TrackItems>", "</TrackItemGroup>",
                     "<TrackItem Index=\"4\" ObjectRef=\"late\"/>"}) +
            element("VideoClipTrackItem", "ObjectID", "99", {}));
        const auto group = recordOf<PersistentGroupXMLInfos>(project->persistentGroupInfos, "12");
        EXPECT_EQ(idsOf(group->trackItems), (Ids{"99", "87", "99", "late"}));
        // The clip item element follows the group in the snippet, so the group's reference must
        // lead to the object that was filled afterwards.
        EXPECT_EQ(group->trackItems[0].lock(),
                  recordOf<ClipTrackItemXMLInfos>(project->clipTrackItemInfos, "99"));
        // A reference is valid once its target has been read. 99 has an element of its own, while
        // 87 is a placeholder and therefore not valid, even though its pointer can be locked.
        EXPECT_TRUE(project->isRefValid(group->trackItems[0], false));
        EXPECT_FALSE(project->isRefValid(group->trackItems[1], false));
    }
}

} // namespace
