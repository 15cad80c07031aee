#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

// Conversion between a Premiere Pro project file (gzip-compressed XML) and its plain XML text. The text
// is copied byte for byte; an existing output is replaced only by a complete result.
class prprojXMLConverter {
public:
    // Accepts gzip or zlib framing. A project that does not inflate cleanly to its end (damaged,
    // truncated, not compressed), or whose text is not a Premiere project's (prprojXMLEnvelopeCheck), is
    // an error and leaves no XML file behind.
    static QvResult convertPrprojToXML(const qvUtf8String& projectPath, const qvUtf8String& xmlPath);
    // Always writes gzip framing.
    static QvResult convertXMLToPrproj(const qvUtf8String& xmlPath, const qvUtf8String& projectPath);
};
