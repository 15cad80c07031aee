#include "FileSystem/qvOutputClashCheck.h"

#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

TEST(qvOutputClashCheck, NamesTheFirstOutputThatNamesAnInputOrAnotherOutput) {
    dmtest::TempDir dir;
    dmtest::writeFile(dir.file("in"), "project");
    std::filesystem::create_hard_link(dir.file("in"), dir.file("hard"));
    const std::string in = dir.file("in");
    const std::string hard = dir.file("hard");
    const std::string out = dir.file("out");
    const struct {
        const char* name;
        std::function<void(qvOutputClashCheck&)> fill;
        std::string clash;
    } cases[] = {
        {"distinct files",
         [&](qvOutputClashCheck& c) {
             c.addInput("IN", in);
             c.addOutput("OUT", out);
             c.addOutput("RESULT", dir.file("result"));
         },
         ""},
        {"an input named twice",
         [&](qvOutputClashCheck& c) {
             c.addInput("IN", in);
             c.addInput("OTHER", hard);
         },
         ""},
        {"output on an input through a hard link",
         [&](qvOutputClashCheck& c) {
             c.addInput("IN", in);
             c.addOutput("OUT", hard);
         },
         "Output OUT \"" + hard + "\" names input IN \"" + in + "\""},
        {"input given after the output it clashes with",
         [&](qvOutputClashCheck& c) {
             c.addOutput("OUT", out);
             c.addOutput("RESULT", in);
             c.addInput("IN", in);
         },
         "Output RESULT \"" + in + "\" names input IN \"" + in + "\""},
        {"two outputs still to be written",
         [&](qvOutputClashCheck& c) {
             c.addInput("IN", in);
             c.addOutput("OUT", out);
             c.addOutput("RESULT", dir.path() + "/./out");
         },
         "Output RESULT \"" + dir.path() + "/./out\" names output OUT \"" + out + "\""},
        {"shared outputs of one role",
         [&](qvOutputClashCheck& c) {
             c.addSharedOutput("destination", out);
             c.addSharedOutput("destination", out);
         },
         ""},
        {"shared outputs of two roles",
         [&](qvOutputClashCheck& c) {
             c.addSharedOutput("destination", out);
             c.addSharedOutput("copy", out);
         },
         "Output copy \"" + out + "\" names output destination \"" + out + "\""},
        {"a shared output on an exclusive one",
         [&](qvOutputClashCheck& c) {
             c.addOutput("RESULT", out);
             c.addSharedOutput("destination", out);
         },
         "Output destination \"" + out + "\" names output RESULT \"" + out + "\""},
        {"a shared output on an input",
         [&](qvOutputClashCheck& c) {
             c.addInput("PLAN", in);
             c.addSharedOutput("destination", in);
         },
         "Output destination \"" + in + "\" names input PLAN \"" + in + "\""},
        {"empty paths name nothing",
         [&](qvOutputClashCheck& c) {
             c.addInput("IN", "");
             c.addOutput("OUT", "");
             c.addOutput("RESULT", "");
         },
         ""},
    };
    for (const auto& c : cases) {
        qvOutputClashCheck check;
        c.fill(check);
        EXPECT_EQ(check.firstClash().Str(), c.clash) << c.name;
    }
}

} // namespace
