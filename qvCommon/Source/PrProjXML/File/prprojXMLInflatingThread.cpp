/*
 * Runs one conversion on a thread and ends m_xml with its result or its exception, since an
 * exception leaving the thread function would terminate the program.
 */
#include "PrProjXML/File/prprojXMLInflatingThread.h"

#include "PrProjXML/File/prprojXMLConverter.h"

#include <exception>

// m_xml is declared before m_thread, so it exists when the thread starts.
prprojXMLInflatingThread::prprojXMLInflatingThread(const qvUtf8String& projectPath,
                                                   const qvUtf8String& xmlPath)
    : m_thread([this, projectPath, xmlPath] {
          try {
              m_xml.finish(prprojXMLConverter::convertPrprojToXML(projectPath, xmlPath, m_xml));
          } catch (...) {
              m_xml.finish(std::current_exception());
          }
      }) {}

prprojXMLInflatingThread::~prprojXMLInflatingThread() {
    m_thread.join();
}
