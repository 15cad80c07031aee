/*
 * Exercises path text handling that accepts both slash and backslash: taking apart, joining,
 * normalising, splitting and renaming, then questions put to the real file system. Most tests walk
 * a table of inputs and expected strings, and SCOPED_TRACE names the row that fails. A path built
 * from a temporary string holds its own text, while one built from a named string works on the
 * caller's, so edits show there. The file system tests create what they ask about in a temporary
 * folder first.
 */
#include "FileSystem/qvUtf8Path.h"

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so one ScopedHome covers one test body and
// is not shared between tests.
class qvUtf8PathTest : public testing::Test {
protected:
    dmtest::ScopedHome home;
};

struct PathCase {
    const char* path;
    const char* parent;
    // Compared with Filename(true), the final name with its extension; the next field is compared
    // with Filename(false).
    const char* fullName;
    const char* name;
    const char* extension;
};

// Without a separator there is no parent and no file name, though the extension is still found:
// b.txt gives only txt. A trailing separator means an empty name, so /a/b/ has parent /a. A dot
// that starts the name does not cut it, so .profile keeps its full name yet reports profile as
// extension. A dot in a folder, as in /a.d/b, does not count.
const PathCase kPathCases[] = {
    {"/a/b/", "/a", "", "", ""},
    {"/a", "", "a", "a", ""},
    {"b.txt", "", "", "", "txt"},
    {"C:\\dir\\file", "C:\\dir", "file", "file", ""},
    {"/a/b.txt", "/a", "b.txt", "b", "txt"},
    {"/a/.profile", "/a", ".profile", ".profile", "profile"},
    {"/a.d/b", "/a.d", "b", "b", ""},
    {"/a/b.tar.gz", "/a", "b.tar.gz", "b.tar", "gz"},
    {"/a/b.", "/a", "b.", "b", ""},
    {"a\\b/c.d", "a\\b", "c.d", "c", "d"},
    {"", "", "", "", ""},
};

TEST_F(qvUtf8PathTest, TakesPathsApart) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        const qvUtf8Path path{qvUtf8String(c.path)};
        EXPECT_EQ(path.Parent(), c.parent);
        EXPECT_EQ(path.Filename(true), c.fullName);
        EXPECT_EQ(path.Filename(false), c.name);
        EXPECT_EQ(path.Extension(), c.extension);
        // The queries above must leave the stored text as it was given.
        EXPECT_EQ(path.Str(), c.path);
    }
}

// The bytes FF, FE and FD cannot occur in valid UTF-8, so they show that the text is cut only at
// separators and the dot and is not decoded or repaired. In such literals the character after a
// hex escape must not be a hex digit, or it would join the escape.
TEST_F(qvUtf8PathTest, KeepsBytesThatAreNotUtf8) {
    const qvUtf8Path path{qvUtf8String("/d\xFF/n\xFE.x\xFD")};
    EXPECT_EQ(path.Parent(), "/d\xFF");
    EXPECT_EQ(path.Filename(false), "n\xFE");
    EXPECT_EQ(path.Extension(), "x\xFD");
}

struct JoinCase {
    const char* base;
    const char* piece;
    qvUtf8Path::Style style;
    const char* expected;
};

// One separator ends up between base and piece, whether the base ends with one, the piece starts
// with one or neither does. Separators inside the piece are rewritten to the style and doubled
// ones collapse, but a trailing one stays. An empty base still gets a separator, giving /b, while
// an empty piece adds nothing. Auto follows the separators already in the base.
const JoinCase kJoinCases[] = {
    {"/Users/x", "/Library/Application Support/Tessivane", qvUtf8Path::Native,
     "/Users/x/Library/Application Support/Tessivane"},
    {"a/", "b", qvUtf8Path::Native, "a/b"},
    {"a", "b\\c", qvUtf8Path::Native, "a/b/c"},
    {"a", "b/c", qvUtf8Path::Windows, "a\\b\\c"},
    {"", "b", qvUtf8Path::Native, "/b"},
    {"a", "b//c", qvUtf8Path::Native, "a/b/c"},
    {"a", "b/", qvUtf8Path::Native, "a/b/"},
    {"a", "", qvUtf8Path::Native, "a"},
    {"a\\b", "c", qvUtf8Path::Auto, "a\\b\\c"},
    {"a/b", "c", qvUtf8Path::Auto, "a/b/c"},
};

TEST_F(qvUtf8PathTest, JoinsPieces) {
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.piece);
        EXPECT_EQ(qvUtf8Path::Join(c.base, c.piece, c.style), c.expected);
    }
}

// The member Join edits the path in place and its result can be joined again, so both pieces land
// in the same object.
TEST_F(qvUtf8PathTest, JoinChainsOnThePath) {
    qvUtf8Path path{qvUtf8String("/x")};
    path.Join("y").Join("z.txt");
    EXPECT_EQ(path.Str(), "/x/y/z.txt");
}

TEST_F(qvUtf8PathTest, NormalisesTrailingSeparators) {
    struct Case {
        const char* text;
        unsigned flags;
        const char* expected;
    };
    // An empty text gains a slash, and the root loses its only one and becomes empty. A trailing
    // backslash already counts as a separator, so nothing is added after it, and removal takes a
    // whole run of either kind. The rows with hexadecimal flags also turn backslashes into
    // slashes: 0x41 makes a/b/ from a\b.
    const Case cases[] = {
        {"", qvUtf8Path::FlagAddBackslash, "/"},
        {"a\\", qvUtf8Path::FlagAddBackslash, "a\\"},
        {"/", qvUtf8Path::FlagRemoveBackslash, ""},
        {"a//\\", qvUtf8Path::FlagRemoveBackslash, "a"},
        {"a\\b\\", 0x42, "a/b"},
        {"a\\b", 0x41, "a/b/"},
        {"a\\b/", 0x12, "a/b"},
        // Both bits: add first, then remove.
        {"a", qvUtf8Path::FlagAddBackslash | qvUtf8Path::FlagRemoveBackslash, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qvUtf8Path(qvUtf8String(c.text), c.flags).Str(), c.expected);
    }
}

TEST_F(qvUtf8PathTest, ReadsTheStyleFromTheSeparators) {
    EXPECT_EQ(qvUtf8Path(qvUtf8String("a/b")).GetStyle(), qvUtf8Path::Posix);
    EXPECT_EQ(qvUtf8Path(qvUtf8String("a\\b")).GetStyle(), qvUtf8Path::Windows);
    // Mixed separators and no separators both answer Native, so that answer alone does not tell
    // which of the two it was.
    EXPECT_EQ(qvUtf8Path(qvUtf8String("a/b\\c")).GetStyle(), qvUtf8Path::Native);
    EXPECT_EQ(qvUtf8Path(qvUtf8String("abc")).GetStyle(), qvUtf8Path::Native);
}

// Four separators give five pieces, the empty ones included, so positions are preserved. An empty
// path is the exception: it gives no pieces instead of one empty piece.
TEST_F(qvUtf8PathTest, SplitKeepsEmptyPieces) {
    const std::vector<qvUtf8String> expected = {"", "a", "", "b", ""};
    EXPECT_EQ(qvUtf8Path(qvUtf8String("/a\\\\b/")).Split(), expected);
    EXPECT_TRUE(qvUtf8Path(qvUtf8String("")).Split().empty());
}

TEST_F(qvUtf8PathTest, ViewChangesTheCallersStringAndCopiesKeepTheirTarget) {
    qvUtf8String text = "a\\b";
    // The path refers to text instead of copying it, so the flags given here already rewrite the
    // caller's string. The string must outlive the view and the copies of the view.
    qvUtf8Path view(text, 0x41);
    EXPECT_EQ(text, "a/b/");

    qvUtf8Path viewCopy(view);
    // The copy still targets text, which ends in a separator by now, so c is added without another
    // one.
    viewCopy.Join("c");
    EXPECT_EQ(text, "a/b/c");

    const qvUtf8Path own{qvUtf8String("x")};
    // Copying a path that holds its own text gives an independent one: the join below must not
    // reach the original.
    qvUtf8Path ownCopy(own);
    ownCopy.Join("y");
    EXPECT_EQ(own.Str(), "x");
    EXPECT_EQ(ownCopy.Str(), "x/y");
}

TEST_F(qvUtf8PathTest, RenamesTheFinalName) {
    struct Case {
        const char* path;
        const char* name;
        bool keepExtension;
        bool changed;
        const char* expected;
    };
    // Renaming fails and changes nothing where Filename would be empty: after a trailing separator
    // or without any separator. The name .rc counts as having no extension, so asking to keep it
    // still gives plain c.
    const Case cases[] = {
        {"/a/b.txt", "c", true, true, "/a/c.txt"},   {"/a/b.txt", "c", false, true, "/a/c"},
        {"C:\\a\\.rc", "c", true, true, "C:\\a\\c"}, {"/a/", "c", true, false, "/a/"},
        {"b.txt", "c", true, false, "b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        qvUtf8Path path{qvUtf8String(c.path)};
        EXPECT_EQ(path.SetFilename(c.name, c.keepExtension), c.changed);
        EXPECT_EQ(path.Str(), c.expected);
    }

    qvUtf8Path named{qvUtf8String("/a/b.txt")};
    named.SetName("c");
    EXPECT_EQ(named.Str(), "/a/c.txt");

    qvUtf8Path emptied{qvUtf8String("/a/b.txt")};
    // Only the characters after the dot go; the dot itself stays.
    emptied.SetEmptyExt();
    EXPECT_EQ(emptied.Str(), "/a/b.");
}

TEST_F(qvUtf8PathTest, PurifiesAPathAtItsMarker) {
    qvUtf8String out;
    // Without a new extension the text is cut just after the marker, which stays in the name; the
    // colon is dropped as well.
    EXPECT_TRUE(PurifyPathString("/m/cl:ip_001_x.mov", out, "_001", false, nullptr));
    EXPECT_EQ(out, "/m/clip_001");

    const qvUtf8String extension = "mxf";
    // With an extension the cut falls before the marker, so _001 disappears too and .mxf follows
    // clip.
    EXPECT_TRUE(PurifyPathString("/m/cl:ip_001_x.mov", out, "_001", false, &extension));
    EXPECT_EQ(out, "/m/clip.mxf");

    // A missing marker returns false, yet out is still filled with the cleaned path, so callers
    // cannot take false to mean that out is untouched.
    EXPECT_FALSE(PurifyPathString("/m/a:b.mov", out, "zz", false, nullptr));
    EXPECT_EQ(out, "/m/ab.mov");

    // This one treats its input as a bare file name, so the slash is removed too.
    EXPECT_EQ(FilenameRemoveForbiddenChars("a/b:c"), "abc");
}

TEST_F(qvUtf8PathTest, AsksTheFileSystem) {
    dmtest::TempDir dir;
    const qvUtf8String file = dir.file("f.txt");
    std::filesystem::create_directories(dir.file("sub"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // questions below.
    std::ofstream(file.c_str()) << "x";

    EXPECT_TRUE(qvUtf8Path::IsFolder(dir.path()));
    EXPECT_FALSE(qvUtf8Path::IsFolder(file));
    EXPECT_FALSE(qvUtf8Path::IsFolder(dir.file("missing")));
    EXPECT_TRUE(qvUtf8Path::IsFile(file));
    EXPECT_FALSE(qvUtf8Path::IsFile(dir.path()));
    EXPECT_TRUE(qvUtf8Path::Exists(file));
    EXPECT_TRUE(qvUtf8Path::Access(file, qvUtf8Path::OpenWrite));

    // Neither x nor anything below it exists, so the search climbs from z up to sub.
    const qvUtf8Path missing{qvUtf8String(dir.file("sub/x/y/z"))};
    EXPECT_EQ(missing.FirstExistingParent(), dir.file("sub"));
    EXPECT_EQ(missing.FirstExistingPath(), dir.file("sub"));
    EXPECT_EQ(qvUtf8Path(qvUtf8String("nowhere/x")).FirstExistingParent(), "");
}

TEST_F(qvUtf8PathTest, ExecutableModeLeavesOthersWithoutWriteAccess) {
    dmtest::TempDir dir;
    const std::string file = dir.file("tool");
    std::ofstream(file) << "x";
    SetFileInExecutableMode(file);
    const auto perms = std::filesystem::status(file).permissions();
    // Comparing the whole permission set catches missing execute bits as well as write access left
    // to group or others.
    EXPECT_EQ(perms, std::filesystem::perms(0755));
}

} // namespace
