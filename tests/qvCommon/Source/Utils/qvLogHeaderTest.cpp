/*
 * Checks the text blocks of the log header one by one with fixed inputs, then the whole header as
 * written to a stream. The block tests compare exact strings, so labels, indentation and line
 * order are all part of the contract. Volume facts come from a fake service, which keeps the drive
 * lines independent of the machine. The full header is matched by patterns and relative order
 * where its values vary from run to run.
 */
#include "Utils/qvLogHeader.h"

#include "qvConfig/QvConfig.h"
#include "support/FileContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

namespace {

using dmtest::linesOf;

// Two volumes with fixed answers.
class FakeVolumes : public qvVolumeService {
public:
    std::vector<std::string> mountedLocalVolumePaths() const override { return {"/", "/media/usb"}; }
    bool fileSystemInfoForPath(const std::string& path, FileSystemInfo& out) const override {
        out.removable = path != "/";
        out.writable = path == "/";
        out.type = "ext4";
        return true;
    }
    bool fileSystemSizesForPath(const std::string& path, FileSystemSizes& out) const override {
        // The sizes are chosen to show the unit and the rounding: 500'000'000'000 bytes print as
        // 500000, and 1'999'999 bytes print as 1, so the drive lines divide by 1'000'000 and cut
        // the remainder.
        out.total = path == "/" ? 500'000'000'000 : 64'000'000'000;
        out.free = path == "/" ? 123'456'789'000 : 1'999'999;
        return true;
    }
};

} // namespace

TEST(qvLogHeader, SystemLinesKeepTheirLabelsAndLeaveOutUnknownValues) {
    EXPECT_EQ(qvLogHeader::GetOSXSystemInfos("XPS 13", "Intel(R) Core(TM) i7", 8, {"8086:46a6", "10de:2684"}),
              "         - Model : XPS 13\n"
              "         - Type : Intel(R) Core(TM) i7\n"
              "         - Core number : 8\n"
              "         - GPU Model : 8086:46a6\n"
              "         - GPU Model : 10de:2684\n");
    // An empty model or type drops its line, while an empty GPU list still gives one line saying
    // that nothing was found.
    EXPECT_EQ(qvLogHeader::GetOSXSystemInfos("", "", 2, {}), "         - Core number : 2\n"
                                                             "         - GPU Model : Nothing found\n");
}

TEST(qvLogHeader, CpuLinesPrintCountsAndFlags) {
    // The register reader returns empty registers, so no feature of the host processor can leak
    // into the flags; the fields set below are the sole source of the expected text.
    QV_CPUInfo cpu([](uint32_t, uint32_t) { return QvCpuIdRegisters{}; });
    cpu.vendorId = "GenuineIntel";
    cpu.brandString = "Intel(R) Xeon(R)";
    cpu.coreCount = 8;
    cpu.logicalCpuCount = 16;
    cpu.hasHyperThreading = true;
    cpu.hasSSE41 = true;
    cpu.hasAVX2 = true;
    EXPECT_EQ(qvLogHeader::cpuInfoLines(cpu), "         - CPU vendor : GenuineIntel\n"
                                              "         - CPU Brand String : Intel(R) Xeon(R)\n"
                                              "         - Cores number : 8\n"
                                              "         - Logical cores number : 16\n"
                                              "         - Is CPU Hyper threaded : 1\n"
                                              "         - SSE : 0\n"
                                              "         - SSE2 : 0\n"
                                              "         - SSE3 : 0\n"
                                              "         - SSE41 : 1\n"
                                              "         - SSE42 : 0\n"
                                              "         - AVX : 0\n"
                                              "         - AVX2 : 1\n");
}

TEST(qvLogHeader, OsVersionLineIsZeroWhenUnknown) {
    EXPECT_EQ(qvLogHeader::GetOSXVersion(QvOsVersion{6, 1, 76}), "        - OSX 6.1.76\n");
    EXPECT_EQ(qvLogHeader::GetOSXVersion(std::nullopt), "        - OSX 0.0.0\n");
}

TEST(qvLogHeader, MemoryLinesInMegabytesAndOnlyWhenKnown) {
    QvMemoryFacts memory;
    // RAM is counted in binary megabytes, unlike drive sizes: 16 << 30 bytes divided by 1 << 20
    // gives 16384. The extra 1000 bytes of free memory are cut off, leaving 3.
    memory.totalBytes = 16ull << 30;
    memory.freeBytes = (3ull << 20) + 1000;
    memory.usedBytes = 5ull << 20;
    memory.processResidentBytes = 7ull << 20;
    memory.processVirtualBytes = 9ull << 20;
    EXPECT_EQ(qvLogHeader::getOSXRamInfos(memory), "        - Total RAM : 16384\n"
                                                   "        - Free RAM (Mo) : 3\n"
                                                   "        - Used RAM (Mo) : 5\n"
                                                   "        - Process Resident Size (Mo) : 7\n"
                                                   "        - Process Virtual Size (Mo) : 9\n");

    // Free memory is known without used memory, and resident size without virtual size. Neither
    // half is printed alone, and the unknown total still gives a line with 0.
    QvMemoryFacts partial;
    partial.freeBytes = 1ull << 20;
    partial.processResidentBytes = 1ull << 20;
    EXPECT_EQ(qvLogHeader::getOSXRamInfos(partial), "        - Total RAM : 0\n");
}

TEST(qvLogHeader, DriveLinesDescribeEveryVolume) {
    const std::vector<std::string> lines = linesOf(qvLogHeader::getOSXDriveInfos(FakeVolumes()).Str());
    // A volume takes 17 lines, so the lines of the second one start at index 17 and the offsets
    // below are relative to that.
    ASSERT_EQ(lines.size(), 2u * 17u);
    EXPECT_EQ(lines[0], "    - Volume Name : /");
    EXPECT_EQ(lines[1], "        - URL : file:///");
    EXPECT_EQ(lines[9], "        - isReadOnly : 0");
    EXPECT_EQ(lines[11], "        - isRootFileSystem : 1");
    EXPECT_EQ(lines[13], "        - Total size (Mo): 500000");
    EXPECT_EQ(lines[14], "        - Available size (Mo): 123456");
    EXPECT_EQ(lines[17], "    - Volume Name : usb");
    EXPECT_EQ(lines[17 + 10], "        - isRemovable : 1");
    EXPECT_EQ(lines[17 + 16], "        - Available for opportunistic usage size (Mo): 1");
}

TEST(qvLogHeader, HeaderLinesAppearInOrderBetweenDashedLines) {
    g_config.setBuildValues();
    std::ostringstream out;
    qvLogHeader::writeHeader(out, "Desktop 2.3.3");
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_GE(lines.size(), 10u);
    const std::string dashes(68, '-');
    EXPECT_EQ(lines.front(), dashes);
    EXPECT_EQ(lines.back(), dashes);
    EXPECT_TRUE(
        std::regex_match(lines[1], std::regex(R"(Log creation DateTime : \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << lines[1];
    EXPECT_EQ(lines[2], "Host and version : Desktop 2.3.3");
    EXPECT_EQ(lines[3], "Dunmarrow version 2.3.3 - BUILD 316");
    EXPECT_EQ(lines[4], "Architecture : Intel");
    EXPECT_EQ(lines[5], "Hardware informations : ");
    EXPECT_EQ(lines[6], "     - System : ");

    std::map<std::string, size_t> firstIndex;
    for (size_t i = 0; i < lines.size(); ++i) {
        // emplace leaves an existing key alone, so a repeated line keeps the index of its first
        // appearance.
        firstIndex.emplace(lines[i], i);
    }
    const char* blocks[] = {"     - System : ", "     - OS Version : ", "     - Memory : "};
    for (size_t i = 1; i < 3; ++i) {
        // The label must be known to exist before operator[] is used, since a missing key would be
        // inserted with index 0 and make the order comparison meaningless.
        ASSERT_TRUE(firstIndex.count(blocks[i])) << blocks[i];
        EXPECT_LT(firstIndex[blocks[i - 1]], firstIndex[blocks[i]]);
    }
    EXPECT_TRUE(std::regex_match(lines[firstIndex["     - OS Version : "] + 1],
                                 std::regex(R"(        - OSX \d+\.\d+\.\d+)")));
    // The first digit must not be 0, so the running machine's total memory has to be really found
    // here, not reported as unknown.
    EXPECT_TRUE(std::regex_match(lines[firstIndex["     - Memory : "] + 1],
                                 std::regex(R"(        - Total RAM : [1-9]\d*)")));
    // Exactly two dashed lines may appear, because a reader finds the end of the header by looking
    // for the second one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), dashes), 2);
}
