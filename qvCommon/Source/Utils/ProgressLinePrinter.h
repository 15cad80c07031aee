#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

// The "<<" ... ">>" lines that the copy, trim, information and project commands print on standard
// output for the panel: one JSON object per line, written as one piece and flushed. Numbers are written
// in the C locale, whatever the process locale.
class ProgressLinePrinter {
public:
    explicit ProgressLinePrinter(std::ostream& out);

    // "<<", json, ">>" and a line end.
    void printFramed(std::string_view json);
    // {"progress":value} when value is at least 0.01 above the last one this printer printed, so a long
    // pass prints about a hundred lines whatever its size. Values that are not finite print nothing.
    void printProgress(float value);

    // "<<", json, ">>".
    static std::string framed(std::string_view json);
    // {"currentFileIndex": index,"progress": progress}, the copy's and the trim's object; progress as a
    // stream prints a double by default (six significant digits, no trailing zeros).
    static std::string fileProgressJson(int64_t index, double progress);

private:
    std::ostream& m_out;
    float m_lastPrinted = 0.0f;
};
