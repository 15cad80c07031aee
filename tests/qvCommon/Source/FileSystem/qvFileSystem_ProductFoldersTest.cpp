/*
 * Checks where the per-user product folders, the cache sizes, the options file and the host
 * folders are found, and what happens when one cannot be made. A table pairs each folder operation
 * with its expected path below the home folder, and both the success and the failure test walk
 * through it. The fixture fills the global configuration with build values and works in a
 * temporary home, so the user's real folders are not touched.
 */
#include "FileSystem/qvFileSystem.h"

#include "qvConfig/QvConfig.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Operation = QvResult (*)(qvUtf8String&);

// Fixes the name argument so that the log folder fits the Operation signature and can stand in the
// table with the others.
QvResult logFolder(qvUtf8String& out) {
    return qvFileSystem::getOrCreateProductLogFolder(out, "");
}

// One operation and the path it must give. relative starts with a slash, as it is added straight
// to the home path.
struct FolderCase {
    const char* label;
    Operation operation;
    const char* relative;
};

const FolderCase kFolderCases[] = {
    {"maker", &qvFileSystem::getOrCreateQVAppDataFolder, "/Library/Application Support/Tessivane"},
    {"product", &qvFileSystem::getOrCreateProductAppDataFolder,
     "/Library/Application Support/Tessivane/Dunmarrow"},
    {"log", &logFolder, "/Library/Application Support/Tessivane/Dunmarrow/Logs"},
    {"cache", &qvFileSystem::getOrCreateProductCacheFolder,
     "/Library/Application Support/Tessivane/Dunmarrow/Cache"},
    {"manual cache", &qvFileSystem::getOrCreateProductManualCacheFolder,
     "/Library/Application Support/Tessivane/Dunmarrow/ManualCache"},
};

const char* const kProduct = "/Library/Application Support/Tessivane/Dunmarrow";

// g_config is global, so SetUp keeps a full copy before changing it and TearDown puts it back for
// later tests.
class qvFileSystemProductFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        saved = g_config;
        g_config.setBuildValues();
    }
    void TearDown() override { g_config = saved; }

    std::string inHome(const std::string& relative) const { return home.path() + relative; }

    QvConfig saved;
    dmtest::ScopedHome home;
};

TEST_F(qvFileSystemProductFoldersTest, FirstCallCreatesEachFolderAndLaterCallsFindIt) {
    for (const FolderCase& c : kFolderCases) {
        SCOPED_TRACE(c.label);
        // A new home for each case, because the folders lie inside one another: in a shared home,
        // later cases would find their parent folders already made.
        dmtest::ScopedHome fresh;
        qvUtf8String out;
        ASSERT_FALSE(c.operation(out).isError);
        EXPECT_EQ(out, fresh.path() + c.relative);
        EXPECT_TRUE(fs::is_directory(out.Str()));
        qvUtf8String again;
        // The second call meets an existing folder and must give the same path without an error.
        ASSERT_FALSE(c.operation(again).isError);
        EXPECT_EQ(again, out);
    }
}

TEST_F(qvFileSystemProductFoldersTest, HomeWithTrailingSeparatorGivesTheSamePaths) {
    // The trailing slash must not be doubled in the built path, though getUserHomeFolder hands the
    // text back unchanged.
    setenv("HOME", (home.path() + "/").c_str(), 1);
    qvUtf8String out;
    ASSERT_FALSE(qvFileSystem::getOrCreateProductCacheFolder(out).isError);
    EXPECT_EQ(out, inHome(std::string(kProduct) + "/Cache"));

    qvUtf8String homeFolder;
    ASSERT_FALSE(qvFileSystem::getUserHomeFolder(homeFolder).isError);
    EXPECT_EQ(homeFolder, home.path() + "/");
}

TEST_F(qvFileSystemProductFoldersTest, LogFolderTakesTheGivenName) {
    qvUtf8String out;
    ASSERT_FALSE(qvFileSystem::getOrCreateProductLogFolder(out, "Debug").isError);
    EXPECT_EQ(out, inHome(std::string(kProduct) + "/Debug"));
}

TEST_F(qvFileSystemProductFoldersTest, IniFileIsCreatedEmptyWhenMissing) {
    qvUtf8String out;
    ASSERT_FALSE(qvFileSystem::getIniFilepath(out).isError);
    EXPECT_EQ(out, inHome(std::string(kProduct) + "/Dunmarrow_options.ini"));
    EXPECT_TRUE(fs::is_regular_file(out.Str()));
    EXPECT_EQ(fs::file_size(out.Str()), 0u);

    // The temporary stream closes at the end of the statement, so all 9 characters are in the file
    // before the next call. A size of 9 afterwards shows that an existing file is not emptied.
    std::ofstream(out.Str()) << "[General]";
    ASSERT_FALSE(qvFileSystem::getIniFilepath(out).isError);
    EXPECT_EQ(fs::file_size(out.Str()), 9u);
}

TEST_F(qvFileSystemProductFoldersTest, IniFileReplacesOnlyAnEmptyFolderOfItsName) {
    const std::string ini = inHome(std::string(kProduct) + "/Dunmarrow_options.ini");
    // Puts an empty folder where the options file belongs; the call has to remove it to create the
    // file.
    fs::create_directories(ini);
    qvUtf8String out;
    ASSERT_FALSE(qvFileSystem::getIniFilepath(out).isError);
    EXPECT_TRUE(fs::is_regular_file(ini));

    fs::remove(ini);
    // A folder with something in it stays. The call still reports success and gives the path, so
    // success alone does not prove that a regular file is there.
    fs::create_directories(ini + "/keep");
    ASSERT_FALSE(qvFileSystem::getIniFilepath(out).isError);
    EXPECT_EQ(out, ini);
    EXPECT_TRUE(fs::is_directory(ini + "/keep"));
}

TEST_F(qvFileSystemProductFoldersTest, ProductFolderThatCannotBeCreatedFailsEveryOperationBuiltOnIt) {
    fs::create_directories(inHome("/Library/Application Support"));
    // A file takes the place of the maker's folder. That folder's own operation accepts it,
    // because an existing file passes as created, and this is why the loop below skips it. The
    // product folder one level down then fails with error 20 (ENOTDIR).
    std::ofstream(inHome("/Library/Application Support/Tessivane")) << "a file where a folder belongs";

    qvUtf8String out;
    EXPECT_FALSE(qvFileSystem::getUserHomeFolder(out).isError);
    EXPECT_FALSE(qvFileSystem::getOrCreateQVAppDataFolder(out).isError);

    const std::string expected = "Impossible to create Directory at : " + inHome(kProduct) + " (error 20)";
    for (const FolderCase& c : kFolderCases) {
        if (c.operation == &qvFileSystem::getOrCreateQVAppDataFolder) {
            continue;
        }
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.operation(out).messageText(), expected);
    }
    EXPECT_EQ(qvFileSystem::getIniFilepath(out).messageText(), expected);
    // Starts at 1 so that the zero below shows the total is reset even when the call fails.
    uint64_t total = 1;
    EXPECT_EQ(qvFileSystem::getCacheSpaceTaken(total).messageText(), expected);
    EXPECT_EQ(total, 0u);
}

TEST_F(qvFileSystemProductFoldersTest, CacheSpaceAddsTheEntriesOfBothCaches) {
    qvUtf8String cache;
    qvUtf8String manual;
    ASSERT_FALSE(qvFileSystem::getOrCreateProductCacheFolder(cache).isError);
    ASSERT_FALSE(qvFileSystem::getOrCreateProductManualCacheFolder(manual).isError);
    // 5 bytes here and 3 in the manual cache make the expected 8.
    std::ofstream(cache.Str() + "/a") << "12345";
    std::ofstream(manual.Str() + "/b") << "123";
    // A link without a target must neither add to the sum nor make the call fail.
    fs::create_symlink(cache.Str() + "/nowhere", cache.Str() + "/dangling");

    uint64_t total = 0;
    ASSERT_FALSE(qvFileSystem::getCacheSpaceTaken(total).isError);
    EXPECT_EQ(total, 8u);
}

TEST_F(qvFileSystemProductFoldersTest, ExecutableFolderAndHostFolders) {
    qvUtf8String exeFolder;
    ASSERT_FALSE(qvFileSystem::getHostExeFolderPath(exeFolder).isError);
    // On Linux this link leads to the running program, which gives the expected folder without
    // using the code under test.
    EXPECT_EQ(exeFolder, fs::read_symlink("/proc/self/exe").parent_path().string());

    qvUtf8String out;
    // The failure can be expected only when the test program does not itself lie under
    // "/Volumes/".
    if (exeFolder.Str().rfind("/Volumes/", 0) != 0) {
        EXPECT_EQ(qvFileSystem::getCurrentExeDiskPath(out).messageText(),
                  "Impossible to get Disk Path from current Exe Path");
    }

    // The path is cut after its ".app" part; the second path has no such part and gives an error.
    const qvUtf8String inBundle = "/Applications/Tool.app/Contents/MacOS/Tool";
    ASSERT_FALSE(qvFileSystem::getHostFolderPath(out, &inBundle).isError);
    EXPECT_EQ(out, "/Applications/Tool.app");

    const qvUtf8String noBundle = "/usr/local/bin/tool";
    EXPECT_EQ(qvFileSystem::getHostFolderPath(out, &noBundle).messageText(),
              "Impossible to find Root Host Folder from Host Exe Path /usr/local/bin/tool");
}

TEST_F(qvFileSystemProductFoldersTest, NoBundleIsLoadedOnThisPlatform) {
    qvUtf8String out;
    EXPECT_EQ(qvFileSystem::getDynamicLibPath(out, "com.tessivane.halvane.desktop").messageText(),
              "GetDynamicLibPath - Impossible to get MainBundle");
}

TEST_F(qvFileSystemProductFoldersTest, MacHostFoldersAreReportedAbsent) {
    if (fs::exists("/Applications") || fs::exists("/Library") || fs::exists("/Volumes")) {
        GTEST_SKIP() << "this machine has macOS folders";
    }
    std::vector<qvUtf8String> plugIns;
    // The text already in the report must stay, with the new line added after it. A missing
    // applications folder is only noted there and is not an error.
    qvUtf8String report = "before\n";
    EXPECT_FALSE(qvFileSystem::getHostPlugInsFolderPath(plugIns, report).isError);
    EXPECT_EQ(report, "before\nAll Applications OSX Path does not exist.\n");
    EXPECT_TRUE(plugIns.empty());

    qvUtf8String out;
    report = "";
    EXPECT_EQ(qvFileSystem::getMediacoreFolderPath(out, report).messageText(),
              "Impossible to get Disk Path from current Exe Path");
    // The call fails before it adds anything to the report.
    EXPECT_EQ(report, "");
}

TEST_F(qvFileSystemProductFoldersTest, RecognisesBrawByItsExtension) {
    EXPECT_TRUE(qvFileSystem::extensionIsBraw("/m/A001.braw"));
    EXPECT_TRUE(qvFileSystem::extensionIsBraw("/m/A001.BRAW"));
    EXPECT_FALSE(qvFileSystem::extensionIsBraw("/m/A001.r3d"));
    // Only the end of the file name counts, not a folder that carries the extension.
    EXPECT_FALSE(qvFileSystem::extensionIsBraw("/m.braw/A001"));
}

} // namespace
