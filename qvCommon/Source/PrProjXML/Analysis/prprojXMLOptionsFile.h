#pragma once

#include "PrProjXML/Analysis/ProjectInfosOptions.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

namespace prprojXML {

// Fills `options` from the analysis options file at `path`. Fields are written as the keys are read,
// so after a failed key the keys before it hold the file's values; the record is untouched when the
// file cannot be read or is not an object.
QvResult readJSONOptions(const qvUtf8String& path, ProjectInfosOptions& options);

} // namespace prprojXML
