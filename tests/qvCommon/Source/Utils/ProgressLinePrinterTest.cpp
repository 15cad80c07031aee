/*
 * Feeds progress values and ready JSON objects to a printer that writes into a string stream, then
 * compares the exact lines. The printer remembers what it printed last, so the order of calls
 * matters.
 */
#include "Utils/ProgressLinePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// A decimal comma, to show that the process locale never reaches a printed number.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

} // namespace

// 0.005, 0.015 and 0.505 lie less than 0.01 above the last printed value and are skipped, as is
// the repeated 1.0.
TEST(ProgressLinePrinter, PrintsOnlyStepsOfAtLeastOneHundredth) {
    std::ostringstream out;
    ProgressLinePrinter printer(out);
    for (float value : {0.005f, 0.01f, 0.015f, 0.5f, 0.505f, 1.0f, 1.0f})
        printer.printProgress(value);
    EXPECT_EQ(out.str(), "<<{\"progress\":0.01}>>\n<<{\"progress\":0.5}>>\n<<{\"progress\":1}>>\n");
}

TEST(ProgressLinePrinter, NonFiniteValuesPrintNothing) {
    std::ostringstream out;
    ProgressLinePrinter printer(out);
    printer.printProgress(std::numeric_limits<float>::infinity());
    printer.printProgress(std::nanf(""));
    printer.printProgress(0.25f);
    EXPECT_EQ(out.str(), "<<{\"progress\":0.25}>>\n");
}

TEST(ProgressLinePrinter, FramesAnyObjectOnALineAndWritesFileProgressInTheCLocale) {
    // A stream takes the global locale when it is constructed, so this must come before out. The
    // new locale owns the facet and deletes it.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    std::ostringstream out;
    ProgressLinePrinter printer(out);
    printer.printFramed(ProgressLinePrinter::fileProgressJson(1, 1.0 / 3));
    printer.printFramed("{\"progress\": 1.0}");
    printer.printProgress(0.125f);
    std::locale::global(previous);

    EXPECT_EQ(out.str(), "<<{\"currentFileIndex\": 1,\"progress\": 0.333333}>>\n<<{\"progress\": 1.0}>>\n"
                         "<<{\"progress\":0.125}>>\n");
    EXPECT_EQ(ProgressLinePrinter::framed("{}"), "<<{}>>");
}
