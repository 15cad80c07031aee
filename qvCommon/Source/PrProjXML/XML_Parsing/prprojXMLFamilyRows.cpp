/*
 * Turns a table of element kinds into tag processors. Each processor combines the markers and
 * reader of its row with the shared project infos and a common id terminator.
 */
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"

#include <stdexcept>

namespace prprojXML {

namespace {

// Every id attribute of a begin line is followed by a closing quote and a blank.
constexpr const char* kIdEnd = "\" ";

} // namespace

XML_TAG_PROCESSED makeFamilyRowProcessor(std::span<const FamilyRow> rows,
                                         const std::shared_ptr<ProjectInfosXML>& projectInfosXML, int row) {
    // The negative test comes before the cast to an unsigned type; an empty table rejects every
    // row number.
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        throw std::runtime_error("Getting XML Infos - ID unknown");
    const FamilyRow& entry = rows[static_cast<size_t>(row)];
    return XML_TAG_PROCESSED(projectInfosXML, entry.type, entry.beginTag, entry.endTag, entry.idStart, kIdEnd,
                             entry.filler);
}

void appendFamilyRows(std::span<const FamilyRow> rows,
                      const std::shared_ptr<ProjectInfosXML>& projectInfosXML,
                      std::vector<XML_TAG_PROCESSED>& list) {
    // Existing entries of the list are kept, and new ones go after them.
    for (size_t row = 0; row < rows.size(); ++row)
        list.push_back(makeFamilyRowProcessor(rows, projectInfosXML, static_cast<int>(row)));
}

} // namespace prprojXML
