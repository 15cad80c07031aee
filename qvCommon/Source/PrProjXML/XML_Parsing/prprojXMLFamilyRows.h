#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <span>
#include <vector>

class ProjectInfosXML;

namespace prprojXML {

// A reader of one element kind, with the callback signature of XML_TAG_PROCESSED.
using TagFiller = void (*)(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);

// One row of a tag family's dispatch table: the markers of one element kind and its reader.
struct FamilyRow {
    const char* beginTag;
    const char* endTag;
    const char* idStart;
    int type;
    TagFiller filler;
};

// The processor of one row; a row outside the table throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED makeFamilyRowProcessor(std::span<const FamilyRow> rows,
                                         const std::shared_ptr<ProjectInfosXML>& projectInfosXML, int row);
// Appends the processors of every row, in row order.
void appendFamilyRows(std::span<const FamilyRow> rows,
                      const std::shared_ptr<ProjectInfosXML>& projectInfosXML,
                      std::vector<XML_TAG_PROCESSED>& list);

} // namespace prprojXML
