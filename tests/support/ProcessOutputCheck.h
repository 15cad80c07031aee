#pragma once

#include "support/ProcessRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace dmtest {

// A golden command line: the exit status, standard output and standard error, each exactly.
inline void expectOutput(const ProcessOutput& output, int code, const std::string& out,
                         const std::string& err, const std::string& label) {
    EXPECT_EQ(output.exitCode, code) << label;
    EXPECT_EQ(output.out, out) << label;
    EXPECT_EQ(output.err, err) << label;
}

} // namespace dmtest
