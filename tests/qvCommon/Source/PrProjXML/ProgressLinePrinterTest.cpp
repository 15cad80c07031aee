/*
 * Pins which progress values give a line of output and which are dropped silently.
 */
#include "PrProjXML/ProgressLinePrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

TEST(ProgressLinePrinter, PrintsOnlyStepsOfAtLeastOneHundredth) {
    std::ostringstream out;
    ProgressLinePrinter printer(out);
    // 0.015 and 0.505 lie only 0.005 above the last printed value, so they are dropped, as is the
    // repeated 1.
    for (float value : {0.005f, 0.01f, 0.015f, 0.5f, 0.505f, 1.0f, 1.0f})
        printer.print(value);
    EXPECT_EQ(out.str(), "<<{\"progress\":0.01}>>\n<<{\"progress\":0.5}>>\n<<{\"progress\":1}>>\n");
}

TEST(ProgressLinePrinter, NonFiniteValuesPrintNothing) {
    std::ostringstream out;
    ProgressLinePrinter printer(out);
    // Neither value may be remembered as the last step, or 0.25 might not print.
    printer.print(std::numeric_limits<float>::infinity());
    printer.print(std::nanf(""));
    printer.print(0.25f);
    EXPECT_EQ(out.str(), "<<{\"progress\":0.25}>>\n");
}
