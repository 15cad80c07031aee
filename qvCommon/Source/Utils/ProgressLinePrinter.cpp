/*
 * Formats progress as framed JSON text and writes it to a borrowed stream, which must outlive the
 * printer.
 */
#include "Utils/ProgressLinePrinter.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

// A fresh stream takes the global locale; progress numbers never depend on it.
std::ostringstream classicStream() {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    return stream;
}

} // namespace

ProgressLinePrinter::ProgressLinePrinter(std::ostream& out) : m_out(out) {}

void ProgressLinePrinter::printFramed(std::string_view json) {
    // The line is joined first so that it reaches the stream in one insertion.
    m_out << framed(json) + "\n" << std::flush;
}

void ProgressLinePrinter::printProgress(float value) {
    if (!std::isfinite(value) || !(value - m_lastPrinted >= 0.01f))
        return;
    std::ostringstream json = classicStream();
    json << "{\"progress\":" << value << "}";
    printFramed(json.str());
    // Only a printed value moves the mark, so small steps add up: 0.004 and 0.008 are skipped,
    // 0.012 prints. The mark never goes back, so a second pass needs a new printer.
    m_lastPrinted = value;
}

std::string ProgressLinePrinter::framed(std::string_view json) {
    return "<<" + std::string(json) + ">>";
}

std::string ProgressLinePrinter::fileProgressJson(int64_t index, double progress) {
    std::ostringstream json = classicStream();
    json << "{\"currentFileIndex\": " << index << ",\"progress\": " << progress << "}";
    return json.str();
}
