/*
 * Runs a table of cases through the clash check: each fills a new checker with inputs, outputs and
 * copies, and the text of the first clash is compared whole. Paths are matched by the file they
 * lead to and not by their spelling, so hard links and "/./" count as the same file. Plain outputs
 * share their file with nothing, while copies may share a destination when role and source agree.
 * An empty text means that no clash was found.
 */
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
    // A second name for the same file, with nothing in the path to show it: only the file's
    // identity on disk gives it away.
    std::filesystem::create_hard_link(dir.file("in"), dir.file("hard"));
    dmtest::writeFile(dir.file("other"), "medium");
    std::filesystem::create_symlink("in", dir.file("alias"));
    const std::string in = dir.file("in");
    const std::string hard = dir.file("hard");
    const std::string alias = dir.file("alias");
    const std::string other = dir.file("other");
    // Never created, so there is no file on disk to identify it by. Clashes on it have to be found
    // from the path.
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
             // Both names lead to one file, but inputs are only read, so sharing it is no clash.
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
             // When RESULT is added, nothing clashes yet. The answer must come from the whole set,
             // whatever the order in which it was filled.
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
        {"copies of one source under one name",
         [&](qvOutputClashCheck& c) {
             // in and hard are one file, so both copies would write the same bytes to out.
             c.addCopy("destination", out, in);
             c.addCopy("destination", out, hard);
         },
         ""},
        {"copies of two sources under one name",
         [&](qvOutputClashCheck& c) {
             c.addCopy("destination", out, in);
             c.addCopy("destination", out, other);
         },
         "Output destination \"" + out + "\" names output destination \"" + out + "\""},
        // The link is copied as a link: not the bytes the file's copy writes.
        {"copies of a file and of a link to it under one name",
         [&](qvOutputClashCheck& c) {
             c.addCopy("destination", out, in);
             c.addCopy("destination", out, alias);
         },
         "Output destination \"" + out + "\" names output destination \"" + out + "\""},
        {"copies of one source in two roles",
         [&](qvOutputClashCheck& c) {
             // Even with one source the roles must match. The later entry is named first in the
             // message, the one it runs into second.
             c.addCopy("destination", out, in);
             c.addCopy("copy", out, in);
         },
         "Output copy \"" + out + "\" names output destination \"" + out + "\""},
        {"a copy on an exclusive output",
         [&](qvOutputClashCheck& c) {
             // An output added by addOutput does not share its path, not even with a copy, whose
             // source says nothing about what RESULT will hold.
             c.addOutput("RESULT", out);
             c.addCopy("destination", out, in);
         },
         "Output destination \"" + out + "\" names output RESULT \"" + out + "\""},
        {"a copy on an input",
         [&](qvOutputClashCheck& c) {
             c.addInput("PLAN", in);
             c.addCopy("destination", in, other);
         },
         "Output destination \"" + in + "\" names input PLAN \"" + in + "\""},
        {"a copy on another copy's source",
         [&](qvOutputClashCheck& c) {
             // The first destination is harmless until the second copy reads from it: writing it
             // would change that source. The message still starts with the destination, although
             // the input was added after it.
             c.addInput("source", other);
             c.addCopy("destination", in, other);
             c.addInput("source", in);
             c.addCopy("destination", out, in);
         },
         "Output destination \"" + in + "\" names input source \"" + in + "\""},
        // The copy refuses its source's own entry by itself, whatever else reads that file.
        {"a copy on its source's own entry",
         [&](qvOutputClashCheck& c) {
             // hard is another name of the source and "/./in" another spelling of it, so both
             // destinations are the source itself. Neither the source nor PLAN, which reads the
             // same file, makes this a clash.
             c.addInput("PLAN", in);
             c.addInput("source", in);
             c.addCopy("destination", hard, in);
             c.addCopy("destination", dir.path() + "/./in", in);
         },
         ""},
        // Copied as a link, the link would take the place of the file it points to.
        {"a copy of a link on the file it points to",
         [&](qvOutputClashCheck& c) {
             // The destination differs from the link's own path and matches only where the link
             // leads. The message shows the input as it was given, by the link's name.
             c.addInput("source", alias);
             c.addCopy("destination", in, alias);
         },
         "Output destination \"" + in + "\" names input source \"" + alias + "\""},
        {"empty paths name nothing",
         [&](qvOutputClashCheck& c) {
             // Two empty outputs would otherwise look like one path given twice.
             c.addInput("IN", "");
             c.addOutput("OUT", "");
             c.addOutput("RESULT", "");
         },
         ""},
    };
    for (const auto& c : cases) {
        // A checker gathers all that is added to it, so each case needs a new one.
        qvOutputClashCheck check;
        c.fill(check);
        EXPECT_EQ(check.firstClash().Str(), c.clash) << c.name;
    }
}

} // namespace
