#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <string>

// Whether an inflated project is the XML of a Premiere project at all: it begins with an XML declaration
// followed by the start of a <PremiereData element and ends with </PremiereData> (white space around
// them aside). Anything else that inflates cleanly (random bytes, NULs, nothing, XML cut short) is not a
// project and must not be analysed or rewritten.
class prprojXMLEnvelopeCheck {
public:
    // Reads only the start and the end of the XML file at xmlPath. The error names what is missing and
    // the project.
    static QvResult check(const std::string& xmlPath, const qvUtf8String& projectPath);
};
