/*
 * Checks how wxDirZipper filters paths, names entries and writes its leading folder entries,
 * against a real archive in a temporary folder. SetUp creates the Logs folder and opens the file
 * stream, then the zip stream on top of it; the zippers of a test share that one zip stream. The
 * filter and Chop tests look at return values alone, while the last test closes both streams and
 * reads the entries back.
 */
#include "wxUI/wxDirZipper.h"

#include "qvCommon/Source/wxUI/ZipEntries.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/wfstream.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <utime.h>

namespace {

const char* const kZipFiles = ".*\\.zip$";
const char* const kZipFolders = ".*(\\\\|\\/)Final_Zip_To_Send$";

class WxDirZipperTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_logs = m_dir.file("Logs");
        std::filesystem::create_directory(m_logs);
        m_file = std::make_unique<wxFFileOutputStream>(wxString::FromUTF8(zipPath()), "wb");
        m_zip = std::make_unique<wxZipOutputStream>(*m_file, -1, wxConvUTF8);
    }

    std::string zipPath() const { return m_dir.file("out.zip"); }

    std::vector<dmtest::ZipEntryInfo> closeAndRead() {
        // Closing the zip stream writes the archive's central directory into the file stream, so
        // it has to come before closing the file. No zipper can add entries after this.
        EXPECT_TRUE(m_zip->Close());
        EXPECT_TRUE(m_file->Close());
        return dmtest::readZipEntries(zipPath());
    }

    dmtest::TempDir m_dir;
    std::string m_logs;
    std::unique_ptr<wxFFileOutputStream> m_file;
    // Members are destroyed in reverse order, so the zip stream goes before the file stream it
    // writes to, and both go before the folder.
    std::unique_ptr<wxZipOutputStream> m_zip;
};

TEST_F(WxDirZipperTest, FiltersMatchWholePathsCaseSensitively) {
    wxDirZipper zipper(m_logs, "", m_zip.get());
    EXPECT_FALSE(zipper.ApplyFilter("/a/b.zip", true)) << "no filter yet";
    zipper.AddFilter(kZipFiles, true);
    zipper.AddFilter(kZipFolders, false);

    struct Case {
        std::string path;
        bool forFiles;
        bool matches;
    };
    // File and folder filters are separate: "/a/b.zip" matches as a file but not as a folder.
    // "/a/b.zip.log" fails because the pattern must reach the end of the path, and a bare
    // "Final_Zip_To_Send" because the pattern needs a slash or backslash before it.
    const std::vector<Case> cases = {
        {"/a/b.zip", true, true},
        {"/a/notes.ZIP", true, false},
        {"/a/b.zip.log", true, false},
        {"/a/b.zip", false, false},
        {"/a/Final_Zip_To_Send", false, true},
        {"C:\\a\\Final_Zip_To_Send", false, true},
        {"/a/Final_Zip_To_Send/x", false, false},
        {"Final_Zip_To_Send", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zipper.ApplyFilter(c.path, c.forFiles), c.matches) << c.path;
    }
}

TEST_F(WxDirZipperTest, InvalidPatternEndsTheTestWithNoMatch) {
    wxDirZipper zipper(m_logs, "", m_zip.get());
    zipper.AddFilter("([", true);
    // This pattern alone would match the path below, so the false result shows that the invalid
    // pattern before it ends the test rather than being skipped.
    zipper.AddFilter(kZipFiles, true);
    EXPECT_FALSE(zipper.ApplyFilter("/a/b.zip", true));
}

TEST_F(WxDirZipperTest, ChopNamesEntriesFromTheWalkedFolder) {
    wxDirZipper zipper(m_logs, "", m_zip.get());
    // The parent of Logs is the part cut off, which is why the names still begin with "Logs/".
    const wxString base = wxString::FromUTF8(m_dir.path());
    EXPECT_EQ(zipper.Chop(base + "/Logs/a.log"), "Logs/a.log");
    EXPECT_EQ(zipper.Chop(base + "/Logs/sub/../a.log"), "Logs/a.log");
    // The base folder's text deeper in the path belongs to the entry name.
    EXPECT_EQ(zipper.Chop(base + "/Logs/copy" + base + "/a.log"), "Logs/copy" + base + "/a.log");

    wxDirZipper underKey(m_logs, "Premiere Pro/CEP11", m_zip.get());
    EXPECT_EQ(underKey.Chop(base + "/Logs/a.log"), "Premiere Pro/CEP11/Logs/a.log");
}

TEST_F(WxDirZipperTest, ConstructionWritesLeadingFolderEntries) {
    // The second is even because a zip's DOS time field counts in steps of two seconds; an odd one
    // could come back changed.
    const time_t stamp = wxDateTime(2, wxDateTime::Jan, 2020, 3, 4, 6).GetTicks();
    const utimbuf times{stamp, stamp};
    // The time is set before the zippers exist because their constructors write the folder
    // entries.
    ASSERT_EQ(utime(m_logs.c_str(), &times), 0);

    wxDirZipper plain(m_logs, "", m_zip.get());
    wxDirZipper underKey(m_logs, "Premiere Pro/24.0", m_zip.get());
    const std::vector<dmtest::ZipEntryInfo> entries = closeAndRead();

    // One entry comes from the plain zipper and two from the one under a key. The two-level key
    // gets a single entry, with none for "Premiere Pro/" alone.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Logs/");
    EXPECT_EQ(entries[0].time.GetTicks(), stamp);
    EXPECT_EQ(entries[1].name, "Premiere Pro/24.0/");
    EXPECT_EQ(entries[2].name, "Premiere Pro/24.0/Logs/");
}

} // namespace
