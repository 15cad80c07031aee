#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "String/qvUtf8String.h"

#include <thread>

// Converts a project into its XML file (prprojXMLConverter::convertPrprojToXML) on a thread of its own,
// so that passes can read the XML through `xml()` while it is being written. The conversion's result,
// or its exception, ends `xml()`. Destruction waits for the end of the conversion.
class prprojXMLInflatingThread {
public:
    prprojXMLInflatingThread(const qvUtf8String& projectPath, const qvUtf8String& xmlPath);
    ~prprojXMLInflatingThread();
    prprojXMLInflatingThread(const prprojXMLInflatingThread&) = delete;
    prprojXMLInflatingThread& operator=(const prprojXMLInflatingThread&) = delete;

    const prprojXMLGrowingFile& xml() const { return m_xml; }

private:
    prprojXMLGrowingFile m_xml;
    std::thread m_thread;
};
