#include "PrProjXML/File/prprojXMLPassProgress.h"

#include <exception>
#include <utility>

prprojXMLPassProgress::prprojXMLPassProgress(const prprojXMLGrowingFile& xml, std::function<void(float)> sink)
    : m_xml(xml), m_sink(std::move(sink)) {}

void prprojXMLPassProgress::operator()(uint64_t position) {
    if (!m_total) {
        if (!m_xml.hasEnded()) {
            m_held.push_back(position);
            return;
        }
        if (m_xml.outcome().isError)
            return;
        release();
    }
    m_sink(share(position));
}

QvResult prprojXMLPassProgress::run(const std::function<QvResult()>& pass) {
    QvResult result;
    std::exception_ptr thrown;
    try {
        result = pass();
    } catch (...) {
        thrown = std::current_exception();
    }
    const QvResult written = m_xml.outcome();
    if (written.isError)
        return written;
    release();
    if (thrown)
        std::rethrow_exception(thrown);
    return result;
}

void prprojXMLPassProgress::release() {
    if (m_total)
        return;
    const uint64_t size = m_xml.size();
    m_total = size > 0 ? static_cast<float>(size) : 0.0f;
    for (const uint64_t position : m_held)
        m_sink(share(position));
    m_held = {};
}

float prprojXMLPassProgress::share(uint64_t position) const {
    return *m_total > 0.0f ? static_cast<float>(position) / *m_total : 0.0f;
}
