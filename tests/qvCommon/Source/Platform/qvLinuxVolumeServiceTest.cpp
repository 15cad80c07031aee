/*
 * Asks the volume service about the mounts of the machine running the tests, so the expectations
 * hold on an ordinary Linux system instead of naming exact values. Queries return false when a
 * path cannot be answered for.
 */
#include "Platform/qvLinuxVolumeService.h"

#include "support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

TEST(qvLinuxVolumeService, ListsTheRootVolumeAndNoPseudoMount) {
    const auto volumes = qvLinuxVolumeService().mountedLocalVolumePaths();
    EXPECT_NE(std::find(volumes.begin(), volumes.end(), "/"), volumes.end());
    // Kernel file systems are mounted as well but hold no user files, so they must be filtered
    // out.
    for (const char* pseudo : {"/proc", "/sys", "/dev/pts"}) {
        EXPECT_EQ(std::find(volumes.begin(), volumes.end(), pseudo), volumes.end()) << pseudo;
    }
}

TEST(qvLinuxVolumeService, RootHasATypeAndCannotBeUnmounted) {
    qvVolumeService::FileSystemInfo info;
    ASSERT_TRUE(qvLinuxVolumeService().fileSystemInfoForPath("/", info));
    EXPECT_FALSE(info.type.empty());
    // The system runs from the root volume, so it must not be offered for unmounting.
    EXPECT_FALSE(info.unmountable);
}

TEST(qvLinuxVolumeService, AFileAnswersForTheVolumeHoldingIt) {
    dmtest::TempDir dir;
    // The file is no mount point, so the service has to find the volume holding it; the space in
    // the name must not disturb that.
    const std::string file = dir.file("a b.txt");
    std::ofstream(file) << "x";
    qvLinuxVolumeService service;
    qvVolumeService::FileSystemInfo info;
    ASSERT_TRUE(service.fileSystemInfoForPath(file, info));
    EXPECT_FALSE(info.type.empty());
    EXPECT_TRUE(info.writable);
    qvVolumeService::FileSystemSizes sizes;
    ASSERT_TRUE(service.fileSystemSizesForPath(file, sizes));
    // Sizes differ between machines, so only their relation can be checked.
    EXPECT_LE(sizes.free, sizes.total);
}

TEST(qvLinuxVolumeService, AMissingPathHasNoAnswers) {
    dmtest::TempDir dir;
    qvLinuxVolumeService service;
    qvVolumeService::FileSystemInfo info;
    qvVolumeService::FileSystemSizes sizes;
    EXPECT_FALSE(service.fileSystemInfoForPath(dir.file("missing"), info));
    EXPECT_FALSE(service.fileSystemSizesForPath(dir.file("missing"), sizes));
    // An empty path must fail like a missing one, not stand for the current folder.
    EXPECT_FALSE(service.fileSystemInfoForPath("", info));
}
