/*
 * Tests the index of project records: placeholders, reference checks, log dumps and the links made
 * while reading XML. A reference met before its element creates a record that holds just an id;
 * reading the element later fills that same record and marks it initialised. The project's maps
 * own the records, which refer to one another through weak pointers, so the project must outlive
 * any walk along them. The earlier tests call the class directly with made-up ids, while the last
 * two stream XML, one hand-written and one converted from a real project, and follow the links
 * from record to record.
 */
#include "PrProjXML/Index/ProjectInfosXML.h"

#include "PrProjXML/File/prprojXMLConverter.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"
#include "qvCommon/Source/PrProjXML/TagStream.h"
#include "support/LogCapture.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using dmtest::idOf;
using dmtest::idsOf;
using dmtest::recordOf;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

TEST(ProjectInfosXML, GetOrCreateInMapMakesOnePlaceholderPerId) {
    ProjectInfosXML project;
    // An empty id names no record, so the call gives null and must not leave an entry under the
    // empty key.
    EXPECT_EQ(project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, ""), nullptr);
    EXPECT_TRUE(project.componentParamInfos.empty());

    const auto first = project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, "31");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, "31");
    EXPECT_FALSE(first->initialised);
    // Both changes are made through the first pointer, so finding them through the second lookup
    // proves that a known id returns the stored record and does not reset it.
    first->initialised = true;
    first->Name = "Opacity";

    const auto again = project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, "31");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->Name, "Opacity");
    EXPECT_EQ(project.componentParamInfos.size(), 1u);
}

TEST(ProjectInfosXML, IsRefValidNeedsALiveInitialisedTarget) {
    // The last argument of isRefValid asks for a log line on failure. Five checks follow: three
    // fail with logging on, one fails with it off and one succeeds, which leaves three messages.
    dmtest::LogCapture capture(QV_LOG_ERR);
    ProjectInfosXML project;
    const auto placeholder =
        project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, "42");
    const std::weak_ptr<TagXMLInfos> ref = placeholder;

    // The placeholder is alive but was never filled, so this failure can still name its id, 42. An
    // empty pointer has no id to report and gets the general message instead.
    EXPECT_FALSE(project.isRefValid(ref, true));
    EXPECT_FALSE(project.isRefValid(std::weak_ptr<TagXMLInfos>(), true));
    EXPECT_FALSE(project.isRefValid(ref, false));
    // Filling in the flag is enough to turn the same weak pointer valid; the reference itself need
    // not be set again.
    placeholder->initialised = true;
    EXPECT_TRUE(project.isRefValid(ref, true));

    std::weak_ptr<TagXMLInfos> expired;
    {
        // The second project and the local pointer are the owners of record 7. Both end with this
        // block, so the weak pointer outlives its target although that target was initialised.
        ProjectInfosXML other;
        auto gone = other.getOrCreateInMap<ComponentParamXMLInfos>(other.componentParamInfos, "7");
        gone->initialised = true;
        expired = gone;
    }
    EXPECT_FALSE(project.isRefValid(expired, true));

    // An expired reference yields the same text as one that was never set, as the second and third
    // messages show.
    EXPECT_THAT(capture.messages(), ElementsAre("Reference not Initialized : 42",
                                                "Reference not valid ! Ref Never Set and expired",
                                                "Reference not valid ! Ref Never Set and expired"));
}

TEST(ProjectInfosXML, IsIdInMapLogsOnlyARequestedMiss) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    ProjectInfosXML project;
    project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, "31");
    EXPECT_TRUE(project.isIdInMap(project.componentParamInfos, "31", "componentParamInfos", true));
    // An empty id counts as absent, yet it is not reported even though logging is requested. That
    // is why the list below holds just the miss for 33: 32 was looked up with logging off.
    EXPECT_FALSE(project.isIdInMap(project.componentParamInfos, "", "componentParamInfos", true));
    EXPECT_FALSE(project.isIdInMap(project.componentParamInfos, "32", "componentParamInfos", false));
    EXPECT_FALSE(project.isIdInMap(project.componentParamInfos, "33", "componentParamInfos", true));
    EXPECT_THAT(capture.messages(), ElementsAre(" Map componentParamInfos does not contain id : 33"));
}

TEST(ProjectInfosXML, LogDumpsSixteenMapsAndTheirKeys) {
    ProjectInfosXML project;
    {
        // Each capture drives the one global logger and writes to the same file name, so this one
        // must close before the next opens. Its block ends it in time.
        dmtest::LogCapture capture(QV_LOG_TRACE);
        project.log();
        const std::vector<std::string> lines = capture.messages();
        ASSERT_EQ(lines.size(), 32u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "Map : clipProjectItemsInfos");
        EXPECT_EQ(lines[13], "Map : filterComponentInfos");
        EXPECT_EQ(lines[31], "Map : audioStreamInfos");
    }
    project.getOrCreateInMap<ComponentChainXMLInfos>(project.componentChainInfos, "117");
    project.getOrCreateInMap<ComponentChainXMLInfos>(project.componentChainInfos, "119");
    // Not dumped: parameters and markers have a dump of their own that the index never reaches.
    project.getOrCreateInMap<ComponentParamXMLInfos>(project.componentParamInfos, "31")->Name = "Opacity";
    project.getOrCreateInMap<MarkerXMLInfos>(project.markerInfos, "80");
    dmtest::LogCapture capture(QV_LOG_TRACE);
    project.log();
    const std::vector<std::string> lines = capture.messages();
    // Two chain keys add two lines, 32 + 2 = 34. Headings up to the chain map stay where they
    // were, at 2 * 5 + 1 = 11, while the filter component heading moves from 13 to 15.
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[11], "Map : componentChainInfos");
    // The two keys may come out in either order, so the check leaves their order open.
    EXPECT_THAT((std::vector<std::string>{lines[12], lines[13]}),
                UnorderedElementsAre("  - 117 : ", "  - 119 : "));
    EXPECT_EQ(lines[15], "Map : filterComponentInfos");
}

TEST(ProjectInfosXML, RecordDumpsWriteOnlyAtTrace) {
    ComponentParamXMLInfos param;
    param.Name = "Opacity";
    param.Keyframes = "0,100,0;";
    MarkerXMLInfos marker;
    marker.mStartTimeTicks = 762048000000;
    {
        // At debug level the trace lines of both records must be dropped. The block also ends this
        // capture before the trace one takes over the shared logger.
        dmtest::LogCapture capture(QV_LOG_DEBUG);
        param.log();
        marker.log();
        EXPECT_THAT(capture.messages(), IsEmpty());
    }
    dmtest::LogCapture capture(QV_LOG_TRACE);
    param.log();
    marker.log();
    // The parameter's start keyframe and control type were left unset and produce no line, so a
    // dump shows two lines for it and one for the marker.
    EXPECT_THAT(capture.messages(), ElementsAre("    - Name : Opacity", "    - KeyFrames : 0,100,0;",
                                                "    - mStartTimeTicks : 762048000000"));
}

TEST(ProjectInfosXML, AudioTrackTypeNames) {
    // Types 0 to 3 have names of their own; the values just outside that range, 4 and -1, must
    // both fall back to the unknown name.
    const std::pair<int, const char*> cases[] = {{0, "AUDIO_MONO"},    {1, "AUDIO_STEREO"},
                                                 {2, "AUDIO_5.1"},     {3, "AUDIO_ADAPTATIVE"},
                                                 {4, "AUDIO_UNKNOWN"}, {-1, "AUDIO_UNKNOWN"}};
    for (const auto& [type, name] : cases)
        EXPECT_EQ(ProjectInfosXML::getAudioTrackTypeFromIntType(type), name) << type;
}

// Reads the text with the component, clip and marker readers alone. Records of other families,
// such as media sources, can therefore be referred to but are not filled here.
std::shared_ptr<ProjectInfosXML> streamComponentClipMarkers(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllComponentInfosToList, prprojXML::addAllClipInfosToList,
                             prprojXML::addAllMarkersInfosToList},
                            xml);
}

// A small project in the element order Premiere writes: references come before their elements.
const char* const kHandWrittenProject = R"(<?xml version="1.0" encoding="UTF-8" ?>
<PremiereData Version="3">
	<MasterClip ObjectUID="mc-1" ClassID="x" Version="11">
		<VideoComponentChain ObjectRef="20"/>
		<AudioComponentChain ObjectRef="21"/>
		<Clips Version="1">
			<Clip Index="0" ObjectRef="30"/>
			<Clip Index="1" ObjectRef="31"/>
		</Clips>
		<Name>Interview.mov</Name>
	</MasterClip>
	<VideoComponentChain ObjectID="20" ClassID="x" Version="3">
		<ComponentChain Version="3">
			<Components Version="1">
				<Component Index="0" ObjectRef="40"/>
			</Components>
		</ComponentChain>
	</VideoComponentChain>
	<AudioComponentChain ObjectID="21" ClassID="x" Version="3">
		<ComponentChain Version="3">
			<Components Version="1">
				<Component Index="0" ObjectRef="41"/>
			</Components>
		</ComponentChain>
	</AudioComponentChain>
	<VideoClip ObjectID="30" ClassID="x" Version="11">
		<Clip Version="18">
			<MarkerOwner Version="1">
				<Markers ObjectRef="60"/>
			</MarkerOwner>
			<Source ObjectRef="12"/>
			<InPoint>254016000000</InPoint>
			<OutPoint>2540160000000</OutPoint>
		</Clip>
	</VideoClip>
	<AudioClip ObjectID="31" ClassID="x" Version="8">
		<Clip Version="18">
			<Source ObjectRef="13"/>
		</Clip>
	</AudioClip>
	<VideoFilterComponent ObjectID="40" ClassID="x" Version="9">
		<Component Version="7">
			<Params Version="1">
				<Param Index="0" ObjectRef="50"/>
				<Param Index="1" ObjectRef="51"/>
			</Params>
			<SubComponents Version="1">
				<SubComponent Index="0" ObjectRef="42"/>
			</SubComponents>
			<DisplayName>Opacity</DisplayName>
			<MatchName>AE.ADBE Opacity</MatchName>
		</Component>
	</VideoFilterComponent>
	<AudioFilterComponent ObjectID="41" ClassID="x" Version="9">
		<Component Version="7">
			<MediaDependencyMap Version="1">
				<Second ObjectRef="70"/>
			</MediaDependencyMap>
			<DisplayName>Volume</DisplayName>
		</Component>
	</AudioFilterComponent>
	<VideoClipComponent ObjectID="42" ClassID="x" Version="1">
		<ChildClip ObjectRef="70"/>
	</VideoClipComponent>
	<VideoComponentParam ObjectID="50" ClassID="x" Version="9">
		<Name>Opacity</Name>
		<StartKeyframe>-91445760000000000,100.,0,0,0,0,0,0</StartKeyframe>
		<Keyframes>0,100.,0;254016000000,50.,0;</Keyframes>
	</VideoComponentParam>
	<VideoComponentParam ObjectID="51" ClassID="x" Version="9">
		<Name>Blend Mode</Name>
		<StartKeyframe>-91445760000000000,0,0,0,0,0,0,0</StartKeyframe>
	</VideoComponentParam>
	<Markers ObjectID="60" ClassID="x" Version="4">
		<mMarkers Version="1">
			<Second ObjectRef="61"/>
			<Second ObjectRef="62"/>
		</mMarkers>
	</Markers>
	<Marker ObjectID="61" ClassID="x" Version="1">
		<MarkerData>{"mStartTime":{"ticks":508032000000},"mName":"In"}</MarkerData>
	</Marker>
	<Marker ObjectID="62" ClassID="x" Version="1">
		<MarkerData>{"mStartTime":{"ticks":1016064000000},"mName":"Out"}</MarkerData>
	</Marker>
	<SubClip ObjectID="70" ClassID="x" Version="5">
		<Clip ObjectRef="31"/>
		<MasterClip ObjectURef="mc-1"/>
		<Name>Interview - part 1</Name>
	</SubClip>
</PremiereData>
)";

TEST(ProjectInfosXML, ComponentClipAndMarkerFamiliesLinkAHandWrittenProject) {
    // Keep this pointer for the whole test: the links below are weak, and locking one gives null
    // once the project and its maps are gone.
    const auto project = streamComponentClipMarkers(kHandWrittenProject);

    const auto masterClip = recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "mc-1");
    ASSERT_NE(masterClip, nullptr);
    EXPECT_EQ(masterClip->Name, "Interview.mov");
    // The size has to be right before the test goes on, because clips are then taken by position.
    // The list follows the Clips element, video clip 30 first and audio clip 31 second.
    ASSERT_THAT(idsOf(masterClip->clips), ElementsAre("30", "31"));
    // The master clip element does not list subclip 70. The link comes from the other side: the
    // subclip names mc-1, and reading it adds it to that master clip.
    EXPECT_THAT(idsOf(masterClip->subClips), ElementsAre("70"));
    for (const auto& clip : masterClip->clips)
        EXPECT_TRUE(project->isRefValid(clip, true));

    const auto videoClip = masterClip->clips[0].lock();
    // The kind tells the element types apart: 1 for a VideoClip, 2 for an AudioClip.
    EXPECT_EQ(videoClip->kind, 1);
    EXPECT_EQ(videoClip->InPoint, 254016000000);
    EXPECT_EQ(videoClip->OutPoint, 2540160000000);
    // The XML refers to source 12 but has no such element, so the reference stays a placeholder:
    // not valid, though its id can be read. This is also why media sources are absent from the
    // closing check.
    EXPECT_FALSE(project->isRefValid(videoClip->mediaSource, false));
    EXPECT_EQ(idOf(videoClip->mediaSource), "12");
    EXPECT_EQ(masterClip->clips[1].lock()->kind, 2);

    const auto markers = videoClip->markers.lock();
    ASSERT_NE(markers, nullptr);
    ASSERT_TRUE(project->isRefValid(markers, false));
    // Start times are dug out of the JSON text in each MarkerData element. Their order is that of
    // the references in mMarkers, and the values need 64 bits.
    std::vector<int64_t> starts;
    for (const auto& marker : markers->markers)
        starts.push_back(marker.lock()->mStartTimeTicks);
    EXPECT_THAT(starts, ElementsAre(508032000000, 1016064000000));

    const auto videoChain = masterClip->videoComponentChain.lock();
    ASSERT_NE(videoChain, nullptr);
    EXPECT_FALSE(videoChain->isAudio);
    ASSERT_THAT(idsOf(videoChain->components), ElementsAre("40"));
    const auto opacity = videoChain->components[0].lock();
    EXPECT_EQ(opacity->DisplayName, "Opacity");
    EXPECT_EQ(opacity->MatchName, "AE.ADBE Opacity");
    ASSERT_THAT(idsOf(opacity->params), ElementsAre("50", "51"));
    // Keyframes stay as the raw text of the element, down to the closing semicolon, so users of
    // the record have to split them.
    EXPECT_EQ(opacity->params[0].lock()->Keyframes, "0,100.,0;254016000000,50.,0;");
    EXPECT_EQ(opacity->params[1].lock()->Name, "Blend Mode");
    ASSERT_THAT(idsOf(opacity->subComponents), ElementsAre("42"));
    // Component 42 is a VideoClipComponent, which reaches subclip 70 through ChildClip. The audio
    // filter 41 below reaches the same subclip through its MediaDependencyMap, and both paths must
    // end up in subClips.
    const auto clipComponent = opacity->subComponents[0].lock();
    EXPECT_TRUE(clipComponent->initialised);
    EXPECT_THAT(idsOf(clipComponent->subClips), ElementsAre("70"));

    // Audio chains are kept as a list, whereas the video chain is a single reference.
    ASSERT_THAT(idsOf(masterClip->audioComponentChains), ElementsAre("21"));
    const auto audioChain = masterClip->audioComponentChains[0].lock();
    EXPECT_TRUE(audioChain->isAudio);
    ASSERT_THAT(idsOf(audioChain->components), ElementsAre("41"));
    const auto volume = audioChain->components[0].lock();
    EXPECT_EQ(volume->DisplayName, "Volume");
    ASSERT_THAT(idsOf(volume->subClips), ElementsAre("70"));

    const auto subClip = volume->subClips[0].lock();
    EXPECT_TRUE(subClip->initialised);
    EXPECT_EQ(subClip->Name, "Interview - part 1");
    // These compare pointers, not contents: the subclip must lead back to the very records that
    // were reached from the master clip, which closes the circle.
    EXPECT_EQ(subClip->clip.lock(), masterClip->clips[1].lock());
    EXPECT_EQ(subClip->masterClip.lock(), masterClip);

    // Every record that was referred to was also read.
    for (const TagXMLInfosMap* map :
         {&project->masterClipsInfos, &project->clipsInfos, &project->subClipInfos,
          &project->componentChainInfos, &project->filterComponentInfos, &project->componentParamInfos,
          &project->markersInfos, &project->markerInfos})
        for (const auto& [id, record] : *map)
            EXPECT_TRUE(record->initialised) << id;
}

TEST(ProjectInfosXML, RealProjectFillsTheClipComponentAndMarkerRecords) {
    dmtest::TempDir dir;
    // The readers work on XML, so the project file is converted into the temporary folder first.
    // Nothing after this makes sense if that fails, hence the assertion.
    ASSERT_FALSE(prprojXMLConverter::convertPrprojToXML(dmtest::kRealProject, dir.file("real.xml")).isError);
    // Binary mode hands the readers the converted bytes with no line-end translation.
    std::ifstream in(dir.file("real.xml"), std::ios::binary);
    std::ostringstream xml;
    xml << in.rdbuf();
    const auto project = streamComponentClipMarkers(xml.str());

    EXPECT_EQ(project->masterClipsInfos.size(), 4u);
    const auto masterClip =
        recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "b6a5bb3a-2bda-4cb3-933e-e8408ec6888c");
    ASSERT_NE(masterClip, nullptr);
    EXPECT_TRUE(masterClip->initialised);
    EXPECT_EQ(masterClip->Name, "video maquetas 2");
    // Here the audio clip comes first: 42 has kind 2 and 43 has kind 1. Code must go by the kind
    // and not take the first clip for the video.
    ASSERT_THAT(idsOf(masterClip->clips), ElementsAre("42", "43"));
    const auto audioClip = masterClip->clips[0].lock();
    EXPECT_EQ(audioClip->kind, 2);
    EXPECT_EQ(audioClip->ClipID, "d8e964b5-8256-4490-8c49-8d6cfa847dcf");
    EXPECT_EQ(audioClip->LabelName, "BE.Prefs.LabelColors.5");
    EXPECT_EQ(idOf(audioClip->mediaSource), "45");
    EXPECT_EQ(masterClip->clips[1].lock()->kind, 1);

    const auto adjustment =
        recordOf<MasterClipXMLInfos>(project->masterClipsInfos, "92c9da0b-021f-45be-8a56-3ed744b314cb");
    EXPECT_THAT(idsOf(adjustment->subClips), ElementsAre("118", "120"));
    const auto adjustmentClip = recordOf<ClipXMLInfos>(project->clipsInfos, "132");
    EXPECT_EQ(adjustmentClip->kind, 1);
    EXPECT_TRUE(adjustmentClip->AdjustmentLayer);
    // In and out points of this size do not fit in 32 bits. The clip starts far into its source
    // and spans 915719559955200 - 914456685542400 = 1262874412800 ticks.
    EXPECT_EQ(adjustmentClip->InPoint, 914456685542400);
    EXPECT_EQ(adjustmentClip->OutPoint, 915719559955200);

    const auto subClip = recordOf<SubClipXMLInfos>(project->subClipInfos, "102");
    EXPECT_EQ(subClip->Name, "Obertura 1.wav");
    EXPECT_EQ(idOf(subClip->masterClip), "95a0443b-6263-4e63-b979-1c1ffebd38dd");
    const auto music = subClip->clip.lock();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->id, "121");
    EXPECT_EQ(music->InPoint, 0);
    EXPECT_EQ(music->OutPoint, 20739957638400);
    EXPECT_EQ(idOf(music->markers), "71");
    // Record 71 was read but holds no markers. An empty list in a valid record is thus a different
    // case from a placeholder, which would fail this check.
    EXPECT_TRUE(project->isRefValid(music->markers, false));
    EXPECT_THAT(music->markers.lock()->markers, IsEmpty());

    // The chain's audio flag is set and its components keep their listed order, as in the
    // hand-written project.
    const auto chain = recordOf<ComponentChainXMLInfos>(project->componentChainInfos, "88");
    EXPECT_TRUE(chain->isAudio);
    EXPECT_THAT(idsOf(chain->components), ElementsAre("103", "104"));
    const auto balance = recordOf<ComponentParamXMLInfos>(project->componentParamInfos, "105");
    EXPECT_TRUE(balance->initialised);
    EXPECT_EQ(balance->Name, "Balance");
    // The control type is stored as text, like the start keyframe after it, so both are compared
    // as strings and not as numbers.
    EXPECT_EQ(balance->ParameterControlType, "2");
    EXPECT_EQ(balance->StartKeyframe, "-91445760000000000,0.5,0,0,0,0,0,0");
    EXPECT_EQ(recordOf<ComponentParamXMLInfos>(project->componentParamInfos, "122")->Name, "Volume");
}

} // namespace
