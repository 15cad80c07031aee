/*
 * Offers processors for the seven project-item elements, one at a time by row or all appended to a
 * list, and declares the three fill functions behind them. The type argument lets one fill
 * function serve several elements that share a record kind, so a row number and a type are
 * different numberings.
 */
#pragma once

#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include <memory>
#include <vector>

class ProjectInfosXML;

// The project-item family.
namespace prprojXML {

// Each value is a position in the table of rows: kSmartBinProjectItemRow is 5, although the type
// its fill function receives is 2.
enum ProjectItemRow : int {
    kRootProjectItemRow = 0,
    kBinProjectItemRow = 1,
    kClipProjectItemRow = 2,
    kFileProjectItemRow = 3,
    kStyleProjectItemRow = 4,
    kSmartBinProjectItemRow = 5,
    kPresetProjectItemRow = 6,
};

// Any other row throws "Getting XML Infos - ID unknown".
XML_TAG_PROCESSED getProjectItemInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row);
void addAllProjectItemInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                                  std::vector<XML_TAG_PROCESSED>& list);

// Type 0 root bin, 1 bin, 2 smart bin.
void fillRootOrBinProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                 qvUtf8String& line, const qvUtf8String& id, bool isBegin, int& counter,
                                 bool& removeLine);
void fillFileProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine);
// Type 0 clip, 1 style, 2 preset.
void fillClipOrStyleOrPresetProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                           qvUtf8String& line, const qvUtf8String& id, bool isBegin,
                                           int& counter, bool& removeLine);

} // namespace prprojXML
