/*
 * Checks how drive descriptions are put together from the answers of a volume service: the kind,
 * the file system name, the sizes and the path. Most tests pass in a fake service whose answers
 * are set field by field and which records the paths it is asked about. The last two use the real
 * machine and therefore check only relations, such as available space not exceeding the total. A
 * failed answer leaves its fields at their empty or zero defaults.
 */
#include "FileSystem/qvDriveInfos.h"

#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Answers as configured and records what it was asked.
class FakeVolumeService : public qvVolumeService {
public:
    bool knowsPath = true;
    bool knowsSizes = true;
    FileSystemInfo info;
    FileSystemSizes sizes;
    std::vector<std::string> volumes;
    // Mutable because the overridden query is const but still has to record the path.
    mutable std::vector<std::string> asked;

    std::vector<std::string> mountedLocalVolumePaths() const override { return volumes; }
    bool fileSystemInfoForPath(const std::string& path, FileSystemInfo& out) const override {
        asked.push_back(path);
        // On failure the output is left untouched, so a test sees the caller's own defaults.
        if (knowsPath) {
            out = info;
        }
        return knowsPath;
    }
    bool fileSystemSizesForPath(const std::string& path, FileSystemSizes& out) const override {
        if (knowsSizes) {
            out = sizes;
        }
        return knowsSizes;
    }
};

// The expected result when nothing is known about a path: the path itself comes back and the rest
// stays empty or zero.
void expectOnlyPath(const QV_DRIVE_INFOS& d, const std::string& path) {
    EXPECT_EQ(d.path, path);
    EXPECT_EQ(d.type, "");
    EXPECT_EQ(d.fileSystem, "");
    EXPECT_EQ(d.availableSpace, 0u);
    EXPECT_EQ(d.totalSpace, 0u);
}

} // namespace

TEST(qvDriveInfos, KindIsDecidedByTheFirstTrueAnswer) {
    struct Case {
        bool removable, writable, unmountable;
        const char* kind;
    };
    // Removable wins over everything, then writable gives Network, then unmountable gives Fixed.
    // So false, true, true is Network although it is also unmountable, and three false answers
    // give an empty kind.
    const Case cases[] = {
        {true, true, true, "Removable"}, {true, false, false, "Removable"}, {false, true, true, "Network"},
        {false, true, false, "Network"}, {false, false, true, "Fixed"},     {false, false, false, ""},
    };
    for (const Case& c : cases) {
        FakeVolumeService service;
        service.info = {c.removable, c.writable, c.unmountable, "apfs"};
        // Total first, then available, as the checks below show.
        service.sizes = {1000, 250};
        const QV_DRIVE_INFOS d = qvDriveInfos::getDrivesInfos("/Volumes/X", service);
        EXPECT_EQ(d.type, c.kind) << c.removable << c.writable << c.unmountable;
        EXPECT_EQ(d.fileSystem, "apfs");
        EXPECT_EQ(d.totalSpace, 1000u);
        EXPECT_EQ(d.availableSpace, 250u);
        EXPECT_EQ(d.path, "/Volumes/X");
    }
}

TEST(qvDriveInfos, UnknownPathKeepsOnlyThePath) {
    FakeVolumeService service;
    service.knowsPath = false;
    expectOnlyPath(qvDriveInfos::getDrivesInfos("/nowhere", service), "/nowhere");
}

// The two questions are independent: failing sizes do not discard the kind and file system already
// found.
TEST(qvDriveInfos, UnreadableSizesStayZero) {
    FakeVolumeService service;
    service.info = {false, false, true, "ext4"};
    service.knowsSizes = false;
    const QV_DRIVE_INFOS d = qvDriveInfos::getDrivesInfos("/mnt", service);
    EXPECT_EQ(d.type, "Fixed");
    EXPECT_EQ(d.fileSystem, "ext4");
    EXPECT_EQ(d.totalSpace, 0u);
    EXPECT_EQ(d.availableSpace, 0u);
}

TEST(qvDriveInfos, PathsThatAreNotUtf8TextAreNeverAsked) {
    // A byte that never occurs in UTF-8, a zero byte inside the text, and a two-byte letter cut
    // after its first byte. The explicit length 9 keeps what follows the zero byte, which a plain
    // literal would lose.
    const std::string paths[] = {"/tmp/\xff", std::string("/tmp\0/etc", 9), "/a\xc3"};
    for (const std::string& path : paths) {
        FakeVolumeService service;
        expectOnlyPath(qvDriveInfos::getDrivesInfos(path, service), path);
        EXPECT_TRUE(service.asked.empty());
    }
}

TEST(qvDriveInfos, ListFollowsThePlatformOrder) {
    FakeVolumeService service;
    // Deliberately not in alphabetical order, so that sorting the list would fail the test.
    service.volumes = {"/", "/media/b", "/media/a"};
    service.info.type = "ext4";
    const auto drives = qvDriveInfos::getDrivesInfos(service);
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[1].path, "/media/b");
    EXPECT_EQ(drives[2].path, "/media/a");
    // Each volume is asked about exactly once, in the listed order.
    EXPECT_EQ(service.asked, service.volumes);
}

TEST(qvDriveInfos, ThisMachineListsTheRootVolume) {
    const auto drives = qvDriveInfos::getDrivesInfos();
    auto root =
        std::find_if(drives.begin(), drives.end(), [](const QV_DRIVE_INFOS& d) { return d.path == "/"; });
    ASSERT_NE(root, drives.end());
    EXPECT_FALSE(root->fileSystem.empty());
    EXPECT_GT(root->availableSpace, 0u);
    EXPECT_LE(root->availableSpace, root->totalSpace);
}

TEST(qvDriveInfos, PathInsideAVolumeAnswersForThatVolume) {
    dmtest::TempDir dir;
    const QV_DRIVE_INFOS inside = qvDriveInfos::getDrivesInfos(dir.path());
    // The answer carries the path that was asked for, not the mount point of its volume.
    EXPECT_EQ(inside.path, dir.path());
    EXPECT_FALSE(inside.fileSystem.empty());
    EXPECT_FALSE(inside.type.empty());
    EXPECT_GT(inside.totalSpace, 0u);
    EXPECT_LE(inside.availableSpace, inside.totalSpace);
    // A path that does not exist is not resolved through its nearest existing parent; only the
    // path is returned.
    expectOnlyPath(qvDriveInfos::getDrivesInfos(dir.file("missing/deeper")), dir.file("missing/deeper"));
}
