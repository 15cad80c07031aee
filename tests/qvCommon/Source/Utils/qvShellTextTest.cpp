/*
 * Checks that blanks gain one backslash apiece, that the output argument is overwritten and not
 * appended to, and that a tilde becomes the home folder at the start of a path but not inside it.
 */
#include "Utils/qvShellText.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(QvShellText, BlanksAreEscaped) {
    qvUtf8String out = "old";
    EscapeCLArgumentString("/a b/c  d", out);
    EXPECT_EQ(out, "/a\\ b/c\\ \\ d");
    EscapePathString("x y", out, true);
    EXPECT_EQ(out, "x\\ y");
    EscapeCLArgumentString("", out);
    EXPECT_EQ(out, "");
}

TEST(QvShellText, LeadingTildeBecomesHome) {
    dmtest::ScopedHome home;
    qvUtf8String path = "~/Movies/a.mov";
    ExpandHomeDirectory(path);
    EXPECT_EQ(path, home.path() + "/Movies/a.mov");

    qvUtf8String notLeading = "/x/~/y";
    ExpandHomeDirectory(notLeading);
    EXPECT_EQ(notLeading, "/x/~/y");
}
