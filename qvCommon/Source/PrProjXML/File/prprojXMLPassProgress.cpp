/*
 * Turns byte positions into shares of a file whose final size may not be known yet. Until m_total
 * is set, positions go to hold(); release() then fixes the total and replays them in order, and
 * later positions go straight to the sink. run() wraps the pass so that the replay also happens
 * when the writing outlasts it.
 */
#include "PrProjXML/File/prprojXMLPassProgress.h"

#include <exception>
#include <utility>

namespace {

// The step that `hold` wrote at `at`; moves `at` past it.
uint64_t readStep(const std::vector<uint8_t>& held, size_t& at) {
    uint64_t step = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = held[at++];
        // The lowest seven bits come first, and a byte below 0x80 ends the step: 0xAC 0x02 gives
        // 44 + (2 << 7) = 300.
        step |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80)
            return step;
    }
}

} // namespace

prprojXMLPassProgress::prprojXMLPassProgress(const prprojXMLGrowingFile& xml, std::function<void(float)> sink)
    : m_xml(xml), m_sink(std::move(sink)) {}

void prprojXMLPassProgress::operator()(uint64_t position) {
    if (!m_total) {
        if (!m_xml.hasEnded()) {
            hold(position);
            return;
        }
        if (m_xml.outcome().isError)
            return;
        // The held values go out before the current one, so the sink gets them in the order they
        // were read.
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
        // Kept until the writing's outcome is known, because a failed writing takes precedence
        // over whatever the pass threw.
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

void prprojXMLPassProgress::hold(uint64_t position) {
    uint64_t step = position - m_lastHeld;
    m_lastHeld = position;
    // The high bit marks that more bytes follow: a step of 300 is stored as 0xAC 0x02, a step of
    // 90 as the single byte 0x5A.
    for (; step >= 0x80; step >>= 7)
        m_held.push_back(static_cast<uint8_t>(step | 0x80));
    m_held.push_back(static_cast<uint8_t>(step));
}

void prprojXMLPassProgress::release() {
    // Both operator() and run() get here, and the total being set shows that the replay has been
    // done.
    if (m_total)
        return;
    const uint64_t size = m_xml.size();
    m_total = size > 0 ? static_cast<float>(size) : 0.0f;
    uint64_t position = 0;
    for (size_t at = 0; at < m_held.size();) {
        position += readStep(m_held, at);
        m_sink(share(position));
    }
    m_held = {};
}

float prprojXMLPassProgress::share(uint64_t position) const {
    return *m_total > 0.0f ? static_cast<float>(position) / *m_total : 0.0f;
}
