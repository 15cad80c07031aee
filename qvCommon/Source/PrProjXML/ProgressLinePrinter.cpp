/*
 * Throttles progress lines against the last value printed, flushing each so it does not wait in
 * the buffer.
 */
#include "PrProjXML/ProgressLinePrinter.h"

#include <cmath>

ProgressLinePrinter::ProgressLinePrinter(std::ostream& out) : m_out(out) {}

void ProgressLinePrinter::print(float value) {
    if (!std::isfinite(value) || !(value - m_lastPrinted >= 0.01f))
        return;
    m_out << "<<{\"progress\":" << value << "}>>\n";
    m_out.flush();
    m_lastPrinted = value;
}
