#pragma once

#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/File/XML_TAG_PROCESSED.h"
#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <memory>
#include <vector>

namespace prprojXMLGetProjectInfos {

// Appends the readers of every tag family. The list order is the precedence between families: the
// first processor that claims a line keeps it.
void addAllTagProcessorsToList(const std::shared_ptr<ProjectInfosXML>& project,
                               std::vector<XML_TAG_PROCESSED>& list);

// Reads the plain project XML at `xmlPath` once, line by line, through every tag family, then builds
// and post-processes the analysis into `infos` (only its fillPrProIDs option is read here). Prints
// progress lines on standard output while reading. A file that cannot be opened is an error and
// leaves `infos` untouched. Exceptions of the readers and of the analysis leave the function.
QvResult fillJsonWithAllProjectInfos(const qvUtf8String& xmlPath, ProjectInfos& infos);
// The same while `xml` may still be being written: the pass reads behind the writer and prints its
// progress once the XML's size is known. A failed writing's error (or exception) is the result, and
// nothing is analysed then.
QvResult fillJsonWithAllProjectInfos(const prprojXMLGrowingFile& xml, ProjectInfos& infos);

} // namespace prprojXMLGetProjectInfos
