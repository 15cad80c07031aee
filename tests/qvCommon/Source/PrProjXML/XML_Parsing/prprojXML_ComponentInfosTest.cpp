/*
 * Streams short XML excerpts through the component processors and checks the records left in the
 * project. streamComponents registers the component rows, reads the text and returns the filled
 * ProjectInfosXML; the tests then fetch records by id with recordOf and compare reference lists as
 * ids. A reference creates a record before its element has been read, so initialised tells a
 * filled record from a mere placeholder. The first test reads no XML and checks the table of rows
 * itself.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"

#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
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

std::shared_ptr<ProjectInfosXML> streamComponents(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllComponentInfosToList}, xml);
}

TEST(ComponentInfos, RowsFollowTheTable) {
    // The position in this array is the row number handed to getComponentInfos, so the order
    // matters. The number beside each name is the expected type: 0 and 1 separate video from
    // audio, and the parameter elements go on to 2 and 3.
    const std::pair<const char*, int> rows[] = {
        {"VideoComponentChain", 0},  {"AudioComponentChain", 1},    {"VideoFilterComponent", 0},
        {"AudioFilterComponent", 1}, {"VideoComponentParam", 0},    {"AudioComponentParam", 1},
        {"PointComponentParam", 2},  {"ArbVideoComponentParam", 3}, {"VideoClipComponent", 0},
    };
    const auto project = std::make_shared<ProjectInfosXML>();
    std::vector<XML_TAG_PROCESSED> all;
    prprojXML::addAllComponentInfosToList(project, all);
    ASSERT_EQ(all.size(), 9u);
    for (int row = 0; row < 9; ++row) {
        const auto& [element, type] = rows[row];
        SCOPED_TRACE(element);
        const XML_TAG_PROCESSED processor = prprojXML::getComponentInfos(project, row);
        // The space at the end of the begin tag keeps a longer element name with the same start
        // from matching.
        EXPECT_EQ(processor.beginTag, std::string("<") + element + " ");
        EXPECT_EQ(processor.endTag, std::string("</") + element + ">");
        EXPECT_EQ(processor.idStart, "ObjectID=\"");
        // The id ends at a quote followed by a space, which is why excerpts without further
        // attributes are written as ObjectID="1" > with a gap before the bracket.
        EXPECT_EQ(processor.idEnd, "\" ");
        EXPECT_EQ(processor.type, type);
        EXPECT_EQ(all[static_cast<size_t>(row)].beginTag, processor.beginTag);
    }
    // Nine rows are numbered 0 to 8, so 9 is the first number past the end.
    EXPECT_THROW(prprojXML::getComponentInfos(project, 9), std::runtime_error);
}

// The Index attributes run 2, 0, 1 and the references 52, 50, 51. The expected list keeps the
// order of the lines, so Index takes no part in sorting.
TEST(ComponentInfos, ChainListsComponentsInLineOrderAndNotesAudio) {
    // The capture has to exist before the excerpt is read, since the error is logged while
    // reading.
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = streamComponents(R"(	<VideoComponentChain ObjectID="117" ClassID="x" Version="3">
		<ComponentChain Version="3">
			<Components Version="1">
				<Component Index="2" ObjectRef="52"/>
				<Component Index="0" ObjectRef="50"/>
				<Component Index="1" ObjectRef="51"/>
			</Components>
		</ComponentChain>
	</VideoComponentChain>
	<AudioComponentChain ObjectID="41" ClassID="x" Version="3">
		<ComponentChain Version="3">
		</ComponentChain>
	</AudioComponentChain>
	<AudioComponentChain ObjectID="88" ClassID="x" Version="3">
		<Component Index="0" ObjectRef=""/>
	</AudioComponentChain>
)");
    const auto video = recordOf<ComponentChainXMLInfos>(project->componentChainInfos, "117");
    EXPECT_TRUE(video->initialised);
    EXPECT_FALSE(video->isAudio);
    EXPECT_THAT(idsOf(video->components), ElementsAre("52", "50", "51"));
    // Component 50 is only referenced here and its own element never follows, so its record exists
    // but stays unfilled.
    EXPECT_FALSE(recordOf<FilterComponentXMLInfos>(project->filterComponentInfos, "50")->initialised);

    // Chain 41 is an audio element without a component line, and its flag stays false. Chain 88
    // has such a line, and its flag turns true even though the reference is empty: reading a
    // component line sets the flag, not opening the element.
    EXPECT_FALSE(recordOf<ComponentChainXMLInfos>(project->componentChainInfos, "41")->isAudio);
    const auto audio = recordOf<ComponentChainXMLInfos>(project->componentChainInfos, "88");
    EXPECT_TRUE(audio->isAudio);
    EXPECT_THAT(audio->components, IsEmpty());
    // The empty reference adds no entry and logs one error carrying the chain's id. The exact
    // match also proves that the other two chains log no error.
    EXPECT_THAT(capture.messages(),
                ElementsAre("Impossible to get Value from Component Tag in VideoComponentChain : 88"));
}

// References 70 and 73 stand just before and after the dependency map, and 34 follows the closed
// parameter list, so all three must be left out. The stray closing Params tag among the
// sub-components must not end that list, or 62 would be lost.
TEST(ComponentInfos, FilterComponentFillsEachListOnlyInsideIt) {
    const auto project = streamComponents(R"(	<VideoFilterComponent ObjectID="60" ClassID="x" Version="9">
		<Component Version="7">
			<Second ObjectRef="70"/>
			<MediaDependencyMap Version="1"><Second ObjectRef="71"/>
				<Second ObjectRef="72"/>
			</MediaDependencyMap>
			<Second ObjectRef="73"/>
			<ChildClip ObjectRef="74"/>
			<Params Version="1"><Param Index="0" ObjectRef="31"/>
				<Param Index="1" ObjectRef="32"/>
				<ChildClip ObjectRef="75"/>
				<Param Index="2" ObjectRef="33"/>
			</Params>
			<Param Index="3" ObjectRef="34"/>
			<SubComponents Version="1">
				<SubComponent Index="0" ObjectRef="61"/>
				</Params>
				<SubComponent Index="1" ObjectRef="62"/>
			</SubComponents>
			<DisplayName>Lumetri</DisplayName>
			<MatchName>AE.Lumetri</MatchName>
			<Bypass>true</Bypass>
			<FilterMatchName>ADBE Lumetri</FilterMatchName>
			<VideoFilterType>2</VideoFilterType>
			<ParentStyle ObjectURef="style-1"/>
		</Component>
	</VideoFilterComponent>
)");
    const auto component = recordOf<FilterComponentXMLInfos>(project->filterComponentInfos, "60");
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(component->initialised);
    // A list's opening line is searched too; <ChildClip> counts in every state and a reference in
    // the parameter list counts as a parameter whatever its element.
    EXPECT_THAT(idsOf(component->subClips), ElementsAre("71", "72", "74", "75"));
    // Reference 75 sits on a ChildClip line inside the parameter list, so it appears both here and
    // among the sub-clips.
    EXPECT_THAT(idsOf(component->params), ElementsAre("31", "32", "75", "33"));
    EXPECT_THAT(idsOf(component->subComponents), ElementsAre("61", "62"));
    EXPECT_EQ(component->DisplayName, "Lumetri");
    EXPECT_EQ(component->MatchName, "AE.Lumetri");
    EXPECT_TRUE(component->Bypass);
    EXPECT_EQ(component->FilterMatchName, "ADBE Lumetri");
    EXPECT_EQ(component->VideoFilterType, "2");
    // The parent style is referenced through ObjectURef, and its placeholder goes into the clip
    // project items under that text as key.
    EXPECT_EQ(idOf(component->parentStyle), "style-1");
    const auto style = recordOf<ClipProjectItemXMLInfos>(project->clipProjectItemsInfos, "style-1");
    ASSERT_NE(style, nullptr);
    EXPECT_FALSE(style->initialised);
    EXPECT_FALSE(recordOf<FilterComponentXMLInfos>(project->filterComponentInfos, "61")->initialised);
    // A skipped reference must not leave a placeholder behind either, so the maps are asked
    // directly for the absence of the key.
    EXPECT_EQ(project->subClipInfos.count("70"), 0u);
    EXPECT_EQ(project->componentParamInfos.count("34"), 0u);
}

TEST(ComponentInfos, CounterIsResetBetweenElements) {
    // The first element ends inside its parameter list; the next one must not inherit that state.
    const auto project = streamComponents(R"(	<AudioFilterComponent ObjectID="1" >
		<Params Version="1">
	</AudioFilterComponent>
	<VideoClipComponent ObjectID="2" >
		<Param Index="0" ObjectRef="9"/>
		<Params Version="1">
			<Param Index="0" ObjectRef="10"/>
		</Params>
	</VideoClipComponent>
)");
    EXPECT_THAT(recordOf<FilterComponentXMLInfos>(project->filterComponentInfos, "1")->params, IsEmpty());
    const auto clipComponent = recordOf<FilterComponentXMLInfos>(project->filterComponentInfos, "2");
    EXPECT_TRUE(clipComponent->initialised);
    // Reference 9 comes before the Params line of element 2. Had the open list of element 1
    // carried over, the result would be 9 and 10 instead of 10 alone.
    EXPECT_THAT(idsOf(clipComponent->params), ElementsAre("10"));
}

TEST(ComponentInfos, ParamKindsReadAlike) {
    // Both elements share this body, so a difference between the records can only come from the
    // kind of parameter. It starts with a space because the id is closed by a quote and a space.
    const std::string body = R"( ClassID="x" Version="9">
		<Name>Position</Name>
		<ParameterID>2</ParameterID>
		<ParameterControlType>6</ParameterControlType>
		<IsTimeVarying>true</IsTimeVarying>
		<StartKeyframe>-91445760000000000,0.5:0.5,0,0,0,0,0,0</StartKeyframe>
		<Keyframes>100,0.2:0.3,0;200,0.4:0.5,0;</Keyframes>
)";
    const auto project = streamComponents("\t<PointComponentParam ObjectID=\"6\"" + body +
                                          "\t</PointComponentParam>\n\t<VideoComponentParam ObjectID=\"4\"" +
                                          body + "\t</VideoComponentParam>\n");
    const auto point = recordOf<ComponentParamXMLInfos>(project->componentParamInfos, "6");
    const auto video = recordOf<ComponentParamXMLInfos>(project->componentParamInfos, "4");
    for (const auto& param : {point, video}) {
        ASSERT_NE(param, nullptr);
        EXPECT_TRUE(param->initialised);
        EXPECT_EQ(param->Name, "Position");
        EXPECT_EQ(param->ParameterID, "2");
        EXPECT_EQ(param->ParameterControlType, "6");
        EXPECT_TRUE(param->IsTimeVarying);
        // Keyframe values are kept as the raw text between the tags; nothing is split or converted
        // at this stage.
        EXPECT_EQ(param->StartKeyframe, "-91445760000000000,0.5:0.5,0,0,0,0,0,0");
        EXPECT_EQ(param->Keyframes, "100,0.2:0.3,0;200,0.4:0.5,0;");
    }
}

} // namespace
