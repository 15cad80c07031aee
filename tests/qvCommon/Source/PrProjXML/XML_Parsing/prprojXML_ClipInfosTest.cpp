/*
 * Streams short XML texts through the processors for master clips, sub clips and clips, then
 * inspects the records they leave in a fresh index. The first tests pin the processor table
 * itself: its rows, their markers and their order. The others follow references between records.
 * An id that is referred to gets a placeholder at once, and the element, when it is read later,
 * fills that same record, so the order of elements in the text does not matter.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"

#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using dmtest::idOf;
using dmtest::idsOf;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Registers the clip family alone, so records in the other families' maps can only be placeholders
// made by references.
std::shared_ptr<ProjectInfosXML> streamClips(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllClipInfosToList}, xml);
}

// Expected result of getClipInfos for one row number. The types 1 to 5 are the values that later
// appear as the kind of a clip.
struct RowCase {
    int row;
    const char* beginTag;
    const char* endTag;
    const char* idStart;
    int type;
};

TEST(ClipInfos, RowsFollowTheTable) {
    const RowCase cases[] = {
        {0, "<MasterClip ", "</MasterClip>", "ObjectUID=\"", 0},
        {1, "<SubClip ", "</SubClip>", "ObjectID=\"", 0},
        {2, "<VideoClip ", "</VideoClip>", "ObjectID=\"", 1},
        {3, "<AudioClip ", "</AudioClip>", "ObjectID=\"", 2},
        {4, "<TranscriptClip ", "</TranscriptClip>", "ObjectID=\"", 3},
        {5, "<RemixClip ", "</RemixClip>", "ObjectID=\"", 4},
        {6, "<DataClip ", "</DataClip>", "ObjectID=\"", 5},
    };
    const auto project = std::make_shared<ProjectInfosXML>();
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.row);
        const XML_TAG_PROCESSED processor = prprojXML::getClipInfos(project, c.row);
        EXPECT_EQ(processor.beginTag, c.beginTag);
        EXPECT_EQ(processor.endTag, c.endTag);
        EXPECT_EQ(processor.idStart, c.idStart);
        EXPECT_EQ(processor.idEnd, "\" ");
        EXPECT_EQ(processor.type, c.type);
        EXPECT_EQ(processor.projectInfosXML, project);
        EXPECT_FALSE(processor.inside);
    }
    // The numbers just outside the valid range of 0 to 6, one at each end.
    for (const int row : {7, -1}) {
        try {
            prprojXML::getClipInfos(project, row);
            ADD_FAILURE() << "row " << row << " did not throw";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Getting XML Infos - ID unknown");
        }
    }
}

TEST(ClipInfos, AddAllAppendsEveryRowAfterTheExistingProcessors) {
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> list;
    // Stand for processors of another family. They are never run, so a null project and a null
    // callback are enough; 3 of them plus 7 clip rows make the 10 expected below.
    for (int i = 0; i < 3; ++i)
        list.emplace_back(nullptr, 9, "<Other ", "</Other>", "ObjectID=\"", "\" ", nullptr);
    prprojXML::addAllClipInfosToList(project, list);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[2].beginTag, "<Other ");
    EXPECT_EQ(list[3].beginTag, "<MasterClip ");
    EXPECT_EQ(list[9].beginTag, "<DataClip ");
    EXPECT_EQ(list[9].projectInfosXML, project);
}

// The text mixes usable lines with repeats and empty values, to show which fields are replaced,
// which are appended to, and which lines leave no trace.
TEST(ClipInfos, MasterClipListsItsClipsAndChainsInLineOrder) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = streamClips(R"(<PremiereData Version="3">
	<MasterClip ObjectUID="mc-1" ClassID="x" Version="11">
		<VideoComponentChain ObjectRef="20"/>
		<VideoComponentChain ObjectRef="21"/>
		<AudioComponentChain ObjectRef="22"/>
		<AudioComponentChain Index="1" ObjectRef="23"/>
		<Clips Version="1">
			<Clip Index="1" ObjectRef="31"/>
			<Clip Index="0" ObjectRef="30"/>
			<Clip Index="2" ObjectRef=""/>
		</Clips>
		<Name>Interview</Name>
		<Name></Name>
		<Source.Monitor.Multicam.Enabled>true</Source.Monitor.Multicam.Enabled>
	</MasterClip>
</PremiereData>)");
    const auto masterClip = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc-1");
    ASSERT_NE(masterClip, nullptr);
    EXPECT_TRUE(masterClip->initialised);
    EXPECT_EQ(masterClip->Name, "Interview");
    // Order follows the lines, not the Index attribute: 31 has index 1 and still comes before 30.
    // The entry with an empty id is left out.
    EXPECT_THAT(idsOf(masterClip->clips), ElementsAre("31", "30"));
    // There is one slot for the video chain, so the second line replaces 20 with 21, while audio
    // chains are appended. The audio line for 23 is read although Index stands before its
    // ObjectRef.
    EXPECT_EQ(idOf(masterClip->videoComponentChain), "21");
    EXPECT_THAT(idsOf(masterClip->audioComponentChains), ElementsAre("22", "23"));
    EXPECT_TRUE(masterClip->MulticamEnabled);
    EXPECT_FALSE(masterClip->IsComponentMasterClip);
    // Referred-to records exist as placeholders in their own maps.
    const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "31");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->initialised);
    // Kind stays 0 until the clip's own element is read.
    EXPECT_EQ(clip->kind, 0);
    // Chains 20 to 23: the replaced 20 keeps its placeholder although the master clip no longer
    // refers to it.
    EXPECT_EQ(project->componentChainInfos.size(), 4u);
    // Only the empty clip reference is reported at error level; the empty Name keeps the old value
    // without a message.
    EXPECT_THAT(
        capture.messages(),
        ElementsAre("Impossible to get Value from Clip Tag in Master Clip - Adding Ref from TagID : mc-1"));
}

TEST(ClipInfos, OriginalNameMarksAComponentMasterClipUntilALaterFalse) {
    // Lines take effect in reading order: the flag is first read as false, then the original name
    // sets it to true.
    const std::string head =
        "\t<MasterClip ObjectUID=\"m\" >\n"
        "\t\t<MZ.MergeClipUtils.IsComponentMasterClip>false</MZ.MergeClipUtils."
        "IsComponentMasterClip>\n"
        "\t\t<MZ.MergeClipUtils.ComponentMasterClipOriginalName>Cam A</MZ.MergeClipUtils."
        "ComponentMasterClipOriginalName>\n";
    auto project = streamClips(head + "\t</MasterClip>\n");
    auto masterClip = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "m");
    EXPECT_TRUE(masterClip->IsComponentMasterClip);
    EXPECT_EQ(masterClip->ComponentMasterClipOriginalName, "Cam A");

    // The same text with one more false line after the name: the flag is cleared again, but the
    // name stays.
    project = streamClips(head + "\t\t<MZ.MergeClipUtils.IsComponentMasterClip>false</MZ.MergeClipUtils."
                                 "IsComponentMasterClip>\n\t</MasterClip>\n");
    masterClip = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "m");
    EXPECT_FALSE(masterClip->IsComponentMasterClip);
    EXPECT_EQ(masterClip->ComponentMasterClipOriginalName, "Cam A");
}

TEST(ClipInfos, ClipKindComesFromItsElement) {
    const std::pair<const char*, int> cases[] = {
        {"VideoClip", 1}, {"AudioClip", 2}, {"TranscriptClip", 3}, {"RemixClip", 4}, {"DataClip", 5}};
    for (const auto& [element, kind] : cases) {
        SCOPED_TRACE(element);
        const auto project = streamClips(std::string("\t<") + element +
                                         " ObjectID=\"7\" Version=\"1\">\n\t</" + element + ">\n");
        const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "7");
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->initialised);
        EXPECT_EQ(clip->kind, kind);
    }
}

TEST(ClipInfos, ClipReadsEveryFieldOfItsElement) {
    // Values are found at whatever depth their line has, and InPoint and OutPoint are both read
    // although they share a line. Speed, gain and frame hold are kept as text, so 1.5 and 0.5 are
    // not rounded.
    const auto project = streamClips(R"(	<VideoClip ObjectID="43" ClassID="x" Version="11">
		<Clip Version="18">
			<Node Version="1">
				<Properties Version="1">
					<asl.clip.label.name>BE.Prefs.LabelColors.5</asl.clip.label.name>
				</Properties>
			</Node>
			<MarkerOwner Version="1">
				<Markers ObjectRef="65"/>
			</MarkerOwner>
			<Source ObjectRef="12"/>
			<ClipID>13ff8c4a</ClipID>
			<InPoint>254016000000</InPoint><OutPoint>-508032000000</OutPoint>
			<PlaybackSpeed>1.5</PlaybackSpeed>
			<PlayBackwards>true</PlayBackwards>
			<TimeRemapping ObjectRef="88"/>
			<IsMulticam>true</IsMulticam>
			<SelectedTrackIndex>3</SelectedTrackIndex>
			<FrameHold>2</FrameHold>
			<FrameHoldStart>1000</FrameHoldStart>
			<OriginalChildClip ObjectRef="102"/>
		</Clip>
		<AudioChannelLayout>[{"channellabel":100}]</AudioChannelLayout>
		<AdjustmentLayer>true</AdjustmentLayer>
		<Gain>0.5</Gain>
	</VideoClip>
)");
    const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "43");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->ClipID, "13ff8c4a");
    // One second in project ticks; the out point is minus two seconds and shows that negative
    // values are accepted.
    EXPECT_EQ(clip->InPoint, 254016000000);
    EXPECT_EQ(clip->OutPoint, -508032000000);
    EXPECT_EQ(clip->AudioChannelLayout, R"([{"channellabel":100}])");
    EXPECT_EQ(clip->PlaybackSpeed, "1.5");
    EXPECT_TRUE(clip->PlayBackwards);
    EXPECT_EQ(clip->TimeRemapping, "88");
    EXPECT_TRUE(clip->IsMulticam);
    EXPECT_EQ(clip->SelectedTrackIndex, 3);
    EXPECT_EQ(idOf(clip->markers), "65");
    EXPECT_EQ(clip->LabelName, "BE.Prefs.LabelColors.5");
    EXPECT_EQ(clip->FrameHold, "2");
    EXPECT_EQ(clip->FrameHoldStart, 1000);
    EXPECT_EQ(idOf(clip->originalChildClip), "102");
    EXPECT_TRUE(clip->AdjustmentLayer);
    EXPECT_EQ(clip->Gain, "0.5");
    // The sum of 5 at the end is clip 43, sub clip 102, markers 65, and source 12 counted twice,
    // once in each source map. A record made for 88 in one of these maps would raise it.
    EXPECT_EQ(project->markersInfos.count("65"), 1u);
    EXPECT_EQ(project->subClipInfos.count("102"), 1u);
    // The time-remapping id is text only: no map receives a record for it.
    EXPECT_EQ(project->clipsInfos.size() + project->subClipInfos.size() + project->markersInfos.size() +
                  project->sequenceSourcesInfos.size() + project->mediaSourcesInfos.size(),
              5u);
}

// The Source line does not tell whether the id names a sequence source or a media source, so the
// clip refers to a record in each map. Which one is real shows only when its element is read.
TEST(ClipInfos, SourceReferenceMakesAPlaceholderInBothSourceMaps) {
    const auto project = streamClips("\t<AudioClip ObjectID=\"42\" >\n\t\t<Source ObjectRef=\"12\"/>\n"
                                     "\t</AudioClip>\n");
    const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "42");
    const auto sequenceSource = recordOf<SequenceSourceXMLInfos>(project->sequenceSourcesInfos, "12");
    const auto mediaSource = recordOf<MediaSourceXMLInfos>(project->mediaSourcesInfos, "12");
    ASSERT_NE(sequenceSource, nullptr);
    ASSERT_NE(mediaSource, nullptr);
    EXPECT_FALSE(sequenceSource->initialised);
    EXPECT_FALSE(mediaSource->initialised);
    EXPECT_EQ(clip->sequenceSource.lock(), sequenceSource);
    EXPECT_EQ(clip->mediaSource.lock(), mediaSource);
    // Defaults of records that no element has filled yet.
    EXPECT_EQ(mediaSource->startBoundary, -1);
    EXPECT_TRUE(sequenceSource->boundariesAreHard);
}

// Trailing text makes 12x invalid, so InPoint keeps 100 from the line before. The OutPoint value
// has twenty digits and exceeds the int64 limit of about 9.2e18, so the default 0 remains.
// Booleans are case-sensitive, which rules out True. The empty ClipID and the Gain whose end
// marker is on the next line change nothing and are not reported, so only three messages are
// expected.
TEST(ClipInfos, MalformedValuesKeepTheFieldAndAreLogged) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = streamClips(R"(	<VideoClip ObjectID="5" >
		<InPoint>100</InPoint>
		<InPoint>12x</InPoint>
		<OutPoint>99999999999999999999</OutPoint>
		<PlayBackwards>True</PlayBackwards>
		<ClipID></ClipID>
		<Gain>0.5
		</Gain>
	</VideoClip>
)");
    const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "5");
    EXPECT_EQ(clip->InPoint, 100);
    EXPECT_EQ(clip->OutPoint, 0);
    EXPECT_FALSE(clip->PlayBackwards);
    EXPECT_EQ(clip->ClipID, "");
    EXPECT_EQ(clip->Gain, "");
    EXPECT_THAT(
        capture.messages(),
        ElementsAre("Got Value after <InPoint> but it is not an int ! Line : \t\t<InPoint>12x</InPoint>",
                    "Got Value after <OutPoint> but it is not an int ! Line : "
                    "\t\t<OutPoint>99999999999999999999</OutPoint>",
                    "Got Value after <PlayBackwards> but it is not a boolean ! Line : "
                    "\t\t<PlayBackwards>True</PlayBackwards>"));
}

// The sub clip comes first, so it creates the placeholder for mc-9 and enters itself in that
// record's list. When the master clip's element is read, it has to fill the existing record; a new
// one would lose the list and leave the sub clip pointing elsewhere.
TEST(ClipInfos, SubClipReadBeforeItsMasterClipIsKeptByIt) {
    const auto project = streamClips(R"(	<SubClip ObjectID="102" ClassID="x" Version="5">
		<Clip ObjectRef="121"/>
		<MasterClip ObjectURef="mc-9"/>
		<Name>Obertura 1.wav</Name>
	</SubClip>
	<MasterClip ObjectUID="mc-9" ClassID="x" Version="11">
		<Clips Version="1">
			<Clip Index="0" ObjectRef="121"/>
		</Clips>
		<Name>Obertura</Name>
	</MasterClip>
	<AudioClip ObjectID="121" ClassID="x" Version="8">
	</AudioClip>
)");
    const auto subClip = recordOf<SubClipXMLInfos>(project->subClipInfos, "102");
    const auto masterClip = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc-9");
    const auto clip = recordOf<ClipXMLInfos>(project->clipsInfos, "121");
    ASSERT_NE(masterClip, nullptr);
    EXPECT_EQ(subClip->Name, "Obertura 1.wav");
    EXPECT_EQ(subClip->clip.lock(), clip);
    EXPECT_EQ(subClip->masterClip.lock(), masterClip);
    EXPECT_TRUE(masterClip->initialised);
    EXPECT_EQ(masterClip->Name, "Obertura");
    EXPECT_THAT(idsOf(masterClip->subClips), ElementsAre("102"));
    ASSERT_THAT(idsOf(masterClip->clips), ElementsAre("121"));
    // The reference taken before the clip's element reaches the filled clip.
    EXPECT_TRUE(masterClip->clips[0].lock()->initialised);
    // Kind 2 comes from the AudioClip element, which is read last, after both references to 121
    // were taken.
    EXPECT_EQ(masterClip->clips[0].lock()->kind, 2);
    // Nothing in this text refers to the master clip from a project item, so that list stays
    // empty.
    EXPECT_THAT(masterClip->clipProjectItems, IsEmpty());
}

} // namespace
