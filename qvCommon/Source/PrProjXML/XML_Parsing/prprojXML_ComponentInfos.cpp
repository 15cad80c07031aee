/*
 * Builds the records of component chains, filter components and component parameters from their
 * element lines and links them by id. Chains collect filter components; filter components collect
 * parameters, sub clips and further filter components; parameters hold plain values. Chain and
 * parameter lines are judged alone, but a filter component's lists need memory: the caller's
 * counter holds the current list from one line to the next, so the lines of one element must come
 * in order with the same counter.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"
#include "Utils/QvLogSite.h"

#include <array>

namespace prprojXML {

namespace {

// getComponentInfos picks by position, so inserting a row in the middle renumbers those after it.
// The type number is read only by the chain filler, where 1 means audio; the filter and parameter
// fillers ignore it. VideoClipComponent shares the filter filler and so lands in the filter
// component map, where chains look up their components.
const std::array<FamilyRow, 9> kComponentRows = {{
    {"<VideoComponentChain ", "</VideoComponentChain>", "ObjectID=\"", 0, fillComponentChainTag},
    {"<AudioComponentChain ", "</AudioComponentChain>", "ObjectID=\"", 1, fillComponentChainTag},
    {"<VideoFilterComponent ", "</VideoFilterComponent>", "ObjectID=\"", 0, fillFilterComponentTag},
    {"<AudioFilterComponent ", "</AudioFilterComponent>", "ObjectID=\"", 1, fillFilterComponentTag},
    {"<VideoComponentParam ", "</VideoComponentParam>", "ObjectID=\"", 0, fillComponentParamTag},
    {"<AudioComponentParam ", "</AudioComponentParam>", "ObjectID=\"", 1, fillComponentParamTag},
    {"<PointComponentParam ", "</PointComponentParam>", "ObjectID=\"", 2, fillComponentParamTag},
    {"<ArbVideoComponentParam ", "</ArbVideoComponentParam>", "ObjectID=\"", 3, fillComponentParamTag},
    {"<VideoClipComponent ", "</VideoClipComponent>", "ObjectID=\"", 0, fillFilterComponentTag},
}};

// Which list of a filter component the current line belongs to.
enum FilterComponentList : int {
    kNoList = 0,
    kMediaDependencyMap = 1,
    kParams = 2,
    kSubComponents = 3,
};

// Any reference inside a list counts, whatever its element name.
constexpr const char* kAnyReference = "ObjectRef=\"";

void readChainComponentLine(ProjectInfosXML& project, ComponentChainXMLInfos& chain, int type,
                            const qvUtf8String& line) {
    // Index must be the first attribute for the line to count. Its value is not used, so
    // components keep line order: <Component Index="1" ObjectRef="64"/> appends record 64.
    if (!lineHas(line, "<Component Index="))
        return;
    if (auto component = getReferencedRecord<FilterComponentXMLInfos>(project, project.filterComponentInfos,
                                                                      line, kAnyReference))
        chain.components.push_back(component);
    else
        QvLogSite(__FILE__, "fillComponentChainTag")
            .log(QV_LOG_ERR,
                 "Impossible to get Value from Component Tag in VideoComponentChain : ", chain.id);
    chain.isAudio = type == kAudioKind;
}

// Enters `list` on its opening line, which may itself hold a reference; a closing marker only ends
// the list that is current. Returns whether the line belongs to `list`.
bool trackList(int& counter, const qvUtf8String& line, FilterComponentList list, const char* open) {
    // A new opening marker replaces whatever list was current. For kParams, <Params Version="1">
    // sets the counter to 2 and returns true; the following <Param Index="0" ObjectRef="90"/> also
    // returns true, since 2 is still stored, while the same line asked for kSubComponents compares
    // 2 with 3 and returns false.
    if (lineHas(line, open))
        counter = list;
    return counter == list;
}

// Callers reach this only after trackList returned true, which is what keeps a foreign closing
// marker from ending the list.
void leaveList(int& counter, const qvUtf8String& line, const char* close) {
    if (lineHas(line, close))
        counter = kNoList;
}

void readMediaDependencies(ProjectInfosXML& project, FilterComponentXMLInfos& component,
                           const qvUtf8String& line, int& counter) {
    if (!trackList(counter, line, kMediaDependencyMap, "<MediaDependencyMap "))
        return;
    // Only the Second half of a map entry is looked up as a sub clip; other references in the map
    // are passed over.
    if (auto subClip =
            getReferencedRecord<SubClipXMLInfos>(project, project.subClipInfos, line, "<Second ObjectRef=\""))
        component.subClips.push_back(subClip);
    // Leaving comes last, so a reference on the same line as the closing marker is still taken.
    leaveList(counter, line, "</MediaDependencyMap>");
}

void readParams(ProjectInfosXML& project, FilterComponentXMLInfos& component, const qvUtf8String& line,
                int& counter) {
    if (!trackList(counter, line, kParams, "<Params "))
        return;
    // The broad marker is usable only because trackList has confined it to this list; elsewhere it
    // would take the <ChildClip> reference for a parameter.
    if (auto param = getReferencedRecord<ComponentParamXMLInfos>(project, project.componentParamInfos, line,
                                                                 kAnyReference))
        component.params.push_back(param);
    leaveList(counter, line, "</Params>");
}

void readSubComponents(ProjectInfosXML& project, FilterComponentXMLInfos& component, const qvUtf8String& line,
                       int& counter) {
    if (!trackList(counter, line, kSubComponents, "<SubComponents "))
        return;
    // Sub components live in the same map as their owner, so deeper nesting needs no special case:
    // each one's own element fills its record.
    if (auto sub = getReferencedRecord<FilterComponentXMLInfos>(project, project.filterComponentInfos, line,
                                                                kAnyReference))
        component.subComponents.push_back(sub);
    leaveList(counter, line, "</SubComponents>");
}

void readFilterComponentLine(ProjectInfosXML& project, FilterComponentXMLInfos& component,
                             const qvUtf8String& line, int& counter) {
    readText(line, "<DisplayName>", "</DisplayName>", component.DisplayName);
    readText(line, "<MatchName>", "</MatchName>", component.MatchName);
    readBool(line, "<Bypass>", "</Bypass>", component.Bypass);
    readText(line, "<FilterMatchName>", "</FilterMatchName>", component.FilterMatchName);
    readText(line, "<VideoFilterType>", "</VideoFilterType>", component.VideoFilterType);
    if (auto style = getReferencedRecord<ClipProjectItemXMLInfos>(project, project.clipProjectItemsInfos,
                                                                  line, "<ParentStyle ObjectURef=\""))
        component.parentStyle = style;
    readMediaDependencies(project, component, line, counter);
    // Not tied to a list: a child clip joins the same subClips as the dependency map's entries, in
    // line order.
    if (auto subClip = getReferencedRecord<SubClipXMLInfos>(project, project.subClipInfos, line,
                                                            "<ChildClip ObjectRef=\""))
        component.subClips.push_back(subClip);
    readParams(project, component, line, counter);
    readSubComponents(project, component, line, counter);
}

// No container is needed because none of these values is a reference to another record; keyframes
// and the control type stay as the text found.
void readComponentParamLine(ComponentParamXMLInfos& param, const qvUtf8String& line) {
    readText(line, "<Name>", "</Name>", param.Name);
    readText(line, "<Keyframes>", "</Keyframes>", param.Keyframes);
    readText(line, "<ParameterControlType>", "</ParameterControlType>", param.ParameterControlType);
    readText(line, "<StartKeyframe>", "</StartKeyframe>", param.StartKeyframe);
    readBool(line, "<IsTimeVarying>", "</IsTimeVarying>", param.IsTimeVarying);
    readText(line, "<ParameterID>", "</ParameterID>", param.ParameterID);
}

} // namespace

XML_TAG_PROCESSED getComponentInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kComponentRows, projectInfosXML, row);
}

void addAllComponentInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                                std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kComponentRows, projectInfosXML, list);
}

void fillComponentChainTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    const auto chain =
        getFilledRecord<ComponentChainXMLInfos>(projectInfosXML, &ProjectInfosXML::componentChainInfos, id);
    if (!chain)
        return;
    // The begin line is not searched for components. The type goes along because the component
    // lines do not say whether the chain is audio.
    if (isBegin)
        chain->initialised = true;
    else
        readChainComponentLine(*projectInfosXML, *chain, type, line);
}

// `counter` belongs to the caller and must be kept for the whole element; resetting it between
// lines would lose the references inside the lists.
void fillFilterComponentTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    const auto component =
        getFilledRecord<FilterComponentXMLInfos>(projectInfosXML, &ProjectInfosXML::filterComponentInfos, id);
    if (!component)
        return;
    if (isBegin)
        component->initialised = true;
    else
        readFilterComponentLine(*projectInfosXML, *component, line, counter);
}

void fillComponentParamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    // A filter component that named this parameter earlier has already made the entry; otherwise
    // it is made here, and both ways lead to the same record.
    const auto param =
        getFilledRecord<ComponentParamXMLInfos>(projectInfosXML, &ProjectInfosXML::componentParamInfos, id);
    if (!param)
        return;
    if (isBegin)
        param->initialised = true;
    else
        readComponentParamLine(*param, line);
}

} // namespace prprojXML
