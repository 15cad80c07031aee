#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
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
    // The same, while readers follow the XML through `xml`: opened for them before its first byte, each
    // block published once written. Ending `xml` with the result is the caller's.
    static QvResult convertPrprojToXML(const qvUtf8String& projectPath, const qvUtf8String& xmlPath,
                                       prprojXMLGrowingFile& xml);
    // Always writes gzip framing.
    static QvResult convertXMLToPrproj(const qvUtf8String& xmlPath, const qvUtf8String& projectPath);
    // The same from an XML file that may still be being written; the project comes out byte for byte as
    // from the complete file. A failed writing of the XML is a read error.
    static QvResult convertXMLToPrproj(const prprojXMLGrowingFile& xml, const qvUtf8String& projectPath);
};
