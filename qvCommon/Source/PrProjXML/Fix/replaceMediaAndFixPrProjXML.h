#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "PrProjXML/Fix/FixProject.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

// Rewrites the plain project XML at `inXml` into `outXml` as `fix` asks, in two streaming passes: the
// first collects the elements the actions can touch, the planners then decide which elements change,
// and the second copies every line while the fix processors edit, drop or add lines. Sets the actions'
// `success`. Prints progress lines on standard output, 0 to 0.5 over the first pass and 0.5 to 1 over
// the second. `written` follows `outXml` as it is written, for a reader such as a deflater: complete
// once the rewrite succeeded, failed otherwise. Failing to open, write or close either file is an
// error; exceptions of the readers, planners and fix processors are left to the caller.
QvResult replaceMediaAndFixPrProjXML(const qvUtf8String& inXml, const qvUtf8String& outXml,
                                     prprojXMLGrowingFile& written, FixProject& fix);
// The same while `inXml` may still be being written: the first pass reads behind the writer and prints
// its progress once the XML's size is known. A failed writing's error (or exception) is the result.
QvResult replaceMediaAndFixPrProjXML(const prprojXMLGrowingFile& inXml, const qvUtf8String& outXml,
                                     prprojXMLGrowingFile& written, FixProject& fix);
