#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace dmtest {

// The copy's and the trim's progress line for entry `index` at `progress` (as printed), with its line end.
inline std::string fileProgressLine(int index, const std::string& progress) {
    return "<<{\"currentFileIndex\": " + std::to_string(index) + ",\"progress\": " + progress + "}>>\n";
}

// The copy's first line, whose "0.0" is fixed text.
inline const std::string kFirstCopyLine = fileProgressLine(0, "0.0");

// Checks that `out` holds nothing but `<<{"progress":v}>>` lines whose values rise by at least 0.01 each
// and end within 0.01 of 1 (a last step below 0.01 prints nothing).
inline void expectProgressLines(const std::string& out) {
    static const std::regex progressLine(R"(<<\{"progress":([0-9.]+(e-[0-9]+)?)\}>>)");
    std::istringstream lines(out);
    std::vector<double> values;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, progressLine)) << line;
        values.push_back(std::stod(match[1].str()));
    }
    ASSERT_FALSE(values.empty());
    ASSERT_EQ(out.back(), '\n');
    double last = 0.0;
    for (double value : values) {
        EXPECT_GE(value - last, 0.0099) << value;
        last = value;
    }
    EXPECT_GE(values.back(), 0.99);
    EXPECT_LE(values.back(), 1.0);
}

} // namespace dmtest
