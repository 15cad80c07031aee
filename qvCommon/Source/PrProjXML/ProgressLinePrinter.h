#pragma once

#include <ostream>

// Prints `<<{"progress":v}>>` lines for a long pass, each at least 0.01 above the last one printed, so a
// run prints about a hundred lines whatever the file size. Values that are not finite print nothing.
class ProgressLinePrinter {
public:
    explicit ProgressLinePrinter(std::ostream& out);

    void print(float value);

private:
    std::ostream& m_out;
    float m_lastPrinted = 0.0f;
};
