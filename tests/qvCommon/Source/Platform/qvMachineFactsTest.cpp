/*
 * Feeds the parsers small imitations of what Linux offers under /sys and /proc, so results do not
 * depend on the machine, and finally asks the real one. Missing facts come back as empty text,
 * zero or an unset value, depending on the function.
 */
#include "Platform/qvMachineFacts.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

void writeCreatingFolders(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << content;
}

// Lays out one folder per device with a one-line file for each value, the newline included, so the
// reader has to trim. An empty vendor writes no file at all.
void addPciDevice(const dmtest::TempDir& root, const std::string& address, const std::string& deviceClass,
                  const std::string& vendor, const std::string& device) {
    const std::string folder = root.file(address);
    writeCreatingFolders(folder + "/class", deviceClass + "\n");
    if (!vendor.empty()) {
        writeCreatingFolders(folder + "/vendor", vendor + "\n");
    }
    writeCreatingFolders(folder + "/device", device + "\n");
}

} // namespace

TEST(qvMachineFacts, DisplayDevicesAreListedInAddressOrder) {
    // The devices are added out of order to prove the sorting. Classes 0x030200 and 0x030000 are
    // listed, 0x020000 is not, and the display device without a vendor is left out. The 0x
    // prefixes go, so 0x8086 and 0x46a6 become 8086:46a6.
    dmtest::TempDir pci;
    addPciDevice(pci, "0000:01:00.0", "0x030200", "0x10de", "0x2684");
    addPciDevice(pci, "0000:00:02.0", "0x030000", "0x8086", "0x46a6");
    addPciDevice(pci, "0000:00:01.0", "0x020000", "0x8086", "0x1533");
    addPciDevice(pci, "0000:02:00.0", "0x030000", "", "0x0001");
    EXPECT_EQ(qvMachineFacts::displayDeviceModels(pci.path()),
              (std::vector<std::string>{"8086:46a6", "10de:2684"}));
    EXPECT_TRUE(qvMachineFacts::displayDeviceModels(pci.file("missing")).empty());
}

TEST(qvMachineFacts, HardwareModelIsTheTrimmedProductName) {
    dmtest::TempDir dmi;
    // The folder is still empty here, so a missing product_name gives an empty model.
    EXPECT_EQ(qvMachineFacts::hardwareModel(dmi.path()), "");
    writeCreatingFolders(dmi.file("product_name"), "XPS 13 9310\n");
    EXPECT_EQ(qvMachineFacts::hardwareModel(dmi.path()), "XPS 13 9310");
}

TEST(qvMachineFacts, ProcessorTypeIsTheFirstModelName) {
    EXPECT_EQ(qvMachineFacts::parseCpuInfoModelName("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                                    "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
                                                    "processor\t: 1\nmodel name\t: other\n"),
              "Intel(R) Xeon(R) CPU @ 2.20GHz");
    // The key must match in full: model alone is not model name.
    EXPECT_EQ(qvMachineFacts::parseCpuInfoModelName("processor\t: 0\nmodel\t\t: 0xd08\n"), "");
}

TEST(qvMachineFacts, KernelReleaseGivesItsLeadingNumbers) {
    // Parsing stops at the first part that is no number, so -18-amd64 is ignored, and absent parts
    // count as zero: 5.10 becomes 5, 10, 0.
    const std::pair<const char*, QvOsVersion> cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}},
        {"5.10", {5, 10, 0}},
        {"4.19.283", {4, 19, 283}},
        {"unknown", {0, 0, 0}},
    };
    for (const auto& [release, expected] : cases) {
        const QvOsVersion v = qvMachineFacts::parseKernelRelease(release);
        EXPECT_EQ(v.major, expected.major) << release;
        EXPECT_EQ(v.minor, expected.minor) << release;
        EXPECT_EQ(v.patch, expected.patch) << release;
    }
}

TEST(qvMachineFacts, MemInfoGivesTotalFreeAndUsedInBytes) {
    const QvMemoryFacts full =
        qvMachineFacts::parseMemInfo("MemTotal:       16384000 kB\nMemFree:         1024000 kB\n"
                                     "MemAvailable:    8000000 kB\n");
    EXPECT_EQ(full.totalBytes, 16384000ull * 1024);
    EXPECT_EQ(full.freeBytes, 1024000ull * 1024);
    // Used is total less free, here 15360000 kB, and MemAvailable plays no part in it.
    EXPECT_EQ(full.usedBytes, (16384000ull - 1024000ull) * 1024);

    const QvMemoryFacts partial = qvMachineFacts::parseMemInfo("MemTotal: 2048 kB\n");
    EXPECT_EQ(partial.totalBytes, 2048ull * 1024);
    // Without MemFree both values stay unset, so an unknown amount is not mistaken for zero.
    EXPECT_FALSE(partial.freeBytes);
    EXPECT_FALSE(partial.usedBytes);
}

TEST(qvMachineFacts, ThisMachineReportsItsMemoryAndRelease) {
    const QvMemoryFacts memory = qvMachineFacts::memory();
    // Asserted and not just expected, because the next line reads the value.
    ASSERT_TRUE(memory.totalBytes);
    EXPECT_GT(*memory.totalBytes, 0u);
    ASSERT_TRUE(memory.processResidentBytes);
    EXPECT_GT(*memory.processVirtualBytes, 0u);
    EXPECT_TRUE(qvMachineFacts::osVersion());
    EXPECT_GE(qvMachineFacts::onlineProcessorCount(), 1);
}
