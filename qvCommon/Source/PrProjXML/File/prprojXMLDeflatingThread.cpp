/*
 * Runs the deflating on its own thread and keeps its result or exception for the caller of
 * outcome.
 */
#include "PrProjXML/File/prprojXMLDeflatingThread.h"

#include "PrProjXML/File/prprojXMLConverter.h"

// m_thread is declared last, so the members its function writes exist before it starts.
prprojXMLDeflatingThread::prprojXMLDeflatingThread(prprojXMLGrowingFile& xml, const qvUtf8String& projectPath)
    : m_xml(xml), m_thread([this, projectPath] {
          try {
              m_result = prprojXMLConverter::convertXMLToPrproj(m_xml, projectPath);
          } catch (...) {
              m_error = std::current_exception();
          }
      }) {}

prprojXMLDeflatingThread::~prprojXMLDeflatingThread() {
    // Has no effect on an XML that has already ended.
    m_xml.finish(QvResult::error("The XML file was abandoned"));
    if (m_thread.joinable())
        m_thread.join();
}

QvResult prprojXMLDeflatingThread::outcome() {
    // The join makes m_result and m_error readable without a lock; later calls skip it.
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
    return m_result;
}
