/*
 * Reads marker lists and single markers into records linked by id. The family table expects
 * fillers that take qvUtf8String, while the two here take byte strings, so an adapter sits between
 * them, and the fillers convert the line back for the shared tag readers. A list may name markers
 * before their own elements are read.
 */
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/MarkerXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include <array>
#include <utility>

namespace prprojXML {

namespace {

using ByteFiller = void (*)(std::shared_ptr<ProjectInfosXML>, int, std::string&, const std::string&, bool,
                            int&, bool&);

// Hands a byte-string filler the bytes of the processor's line and id.
template <ByteFiller filler>
void callWithBytes(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                   const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    filler(std::move(projectInfosXML), type, line.Str(), id.Str(), isBegin, counter, removeLine);
}

// The first marker includes ObjectID= so that a clip's reference, <Markers ObjectRef="7"/>, is not
// taken for the start of a marker list. The blank after Marker keeps the second row from matching
// Markers lines.
const std::array<FamilyRow, 2> kMarkersRows = {{
    {"<Markers ObjectID=", "</Markers>", "ObjectID=\"", 0, callWithBytes<fillMarkersTag>},
    {"<Marker ", "</Marker>", "ObjectID=\"", 0, callWithBytes<fillMarkerTag>},
}};

} // namespace

XML_TAG_PROCESSED getMarkersInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kMarkersRows, projectInfosXML, row);
}

void addAllMarkersInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                              std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kMarkersRows, projectInfosXML, list);
}

void fillMarkersTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, std::string& line,
                    const std::string& id, bool isBegin, int& counter, bool& removeLine) {
    const auto markers =
        getFilledRecord<MarkersXMLInfos>(projectInfosXML, &ProjectInfosXML::markersInfos, id);
    if (!markers)
        return;
    if (isBegin) {
        markers->initialised = true;
        return;
    }
    // List order is line order; a line without a Second reference yields no record and adds
    // nothing.
    if (auto marker = getReferencedRecord<MarkerXMLInfos>(*projectInfosXML, projectInfosXML->markerInfos,
                                                          qvUtf8String(line), "<Second ObjectRef=\""))
        markers->markers.push_back(marker);
}

void fillMarkerTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, std::string& line,
                   const std::string& id, bool isBegin, int& counter, bool& removeLine) {
    const auto marker = getFilledRecord<MarkerXMLInfos>(projectInfosXML, &ProjectInfosXML::markerInfos, id);
    if (!marker)
        return;
    // The start time sits in JSON text inside the element: "mStartTime":{"ticks":2540} stores
    // 2540. The cut runs to the closing brace, so ticks must be the last member.
    if (isBegin)
        marker->initialised = true;
    else
        readInt64(qvUtf8String(line), "\"mStartTime\":{\"ticks\":", "}", marker->mStartTimeTicks);
}

} // namespace prprojXML
