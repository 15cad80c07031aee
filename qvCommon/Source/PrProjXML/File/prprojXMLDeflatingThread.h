#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <exception>
#include <thread>

// Converts an XML file into a project file (prprojXMLConverter::convertXMLToPrproj) on a thread of its
// own, following the XML while its writer writes it. Destruction ends the XML as failed if its writer has
// not ended it (so that the thread always finishes), then waits for the thread.
class prprojXMLDeflatingThread {
public:
    prprojXMLDeflatingThread(prprojXMLGrowingFile& xml, const qvUtf8String& projectPath);
    ~prprojXMLDeflatingThread();
    prprojXMLDeflatingThread(const prprojXMLDeflatingThread&) = delete;
    prprojXMLDeflatingThread& operator=(const prprojXMLDeflatingThread&) = delete;

    // Waits for the end of the conversion: its result; rethrows its exception.
    QvResult outcome();

private:
    prprojXMLGrowingFile& m_xml;
    QvResult m_result;
    std::exception_ptr m_error;
    std::thread m_thread;
};
