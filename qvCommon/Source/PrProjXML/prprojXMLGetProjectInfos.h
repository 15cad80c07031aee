#pragma once

#include "PrProjXML/ProjectInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

namespace prprojXMLGetProjectInfos {

// Reads the plain project XML at `xmlPath` once, line by line, through every tag family, then builds
// and post-processes the analysis into `infos` (only its fillPrProIDs option is read here). Prints
// progress lines on standard output while reading. A file that cannot be opened is an error and
// leaves `infos` untouched. Exceptions of the readers and of the analysis leave the function.
QvResult fillJsonWithAllProjectInfos(const qvUtf8String& xmlPath, ProjectInfos& infos);

} // namespace prprojXMLGetProjectInfos
