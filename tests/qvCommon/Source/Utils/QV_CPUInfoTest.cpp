/*
 * Checks how processor facts are worked out from CPUID registers. Most tests fill a map from leaf
 * and sub-leaf to registers and build the info object on a function that looks answers up in it,
 * so processors of several vendors can be played on any machine. The last test asks the real
 * processor and can therefore check very little.
 */
#include "Utils/QV_CPUInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

using Leaf = std::pair<uint32_t, uint32_t>;
using FakeCpu = std::map<Leaf, QvCpuIdRegisters>;

// Copies the bytes as they lie in memory, which is how CPUID packs text into registers on x86. The
// argument must have four readable bytes; no NUL is needed.
uint32_t text4(const char* text) {
    uint32_t value = 0;
    std::memcpy(&value, text, 4);
    return value;
}

// Leaf 0 of a processor whose vendor is made of the three 4-byte words, in the order EBX, EDX, ECX.
QvCpuIdRegisters vendorLeaf(uint32_t highestLeaf, const char* vendor12) {
    // The registers are listed as EAX, EBX, ECX, EDX, so the third word of the name stands before
    // the second.
    return {highestLeaf, text4(vendor12), text4(vendor12 + 8), text4(vendor12 + 4)};
}

// Spreads the text over leaves 0x80000002 to 0x80000004, 16 bytes each. The string must hold at
// least 48 bytes, as the last round reads up to index 47.
void addBrand(FakeCpu& cpu, const std::string& brand48) {
    for (uint32_t i = 0; i < 3; ++i) {
        const char* p = brand48.data() + i * 16;
        cpu[{0x80000002 + i, 0}] = {text4(p), text4(p + 4), text4(p + 8), text4(p + 12)};
    }
}

// A leaf that is not in the map answers with zeros. The map is captured by reference and must
// outlive every call of the function.
QV_CPUInfo describe(const FakeCpu& cpu) {
    return QV_CPUInfo([&cpu](uint32_t leaf, uint32_t subLeaf) {
        const auto found = cpu.find({leaf, subLeaf});
        return found == cpu.end() ? QvCpuIdRegisters{} : found->second;
    });
}

constexpr uint32_t kHyperThreading = 1U << 28;
constexpr uint32_t kSse = 1U << 25;
constexpr uint32_t kSse2 = 1U << 26;

} // namespace

// Sub-leaf 0 of leaf 11 gives 2 threads per core and sub-leaf 1 gives 16 logical processors, so 16
// / 2 = 8 cores. In leaf 1 ECX, bits 0, 19 and 28 mean SSE3, SSE4.1 and AVX; bit 20 is clear, so
// SSE4.2 must be false.
TEST(QV_CPUInfo, IntelWithTopologyLeafDecodesFeaturesCountsAndBrand) {
    FakeCpu cpu;
    cpu[{0, 0}] = vendorLeaf(0x16, "GenuineIntel");
    cpu[{1, 0}] = {0, 0, (1U << 0) | (1U << 19) | (1U << 28), kHyperThreading | kSse | kSse2};
    cpu[{7, 0}] = {0, 1U << 5, 0, 0};
    cpu[{11, 0}] = {0, 2, 1U << 8, 0};
    cpu[{11, 1}] = {0, 16, 2U << 8, 0};
    cpu[{0x80000000, 0}] = {0x80000008, 0, 0, 0};
    std::string brand = "     Intel(R) Core(TM) i9 CPU";
    // Pads to the 48 bytes addBrand reads; neither the padding nor the leading blanks may show in
    // brandString.
    brand.resize(48, '\0');
    addBrand(cpu, brand);

    const QV_CPUInfo info = describe(cpu);
    EXPECT_EQ(info.vendorId, "GenuineIntel");
    EXPECT_EQ(info.brandString, "Intel(R) Core(TM) i9 CPU");
    EXPECT_EQ(info.threadsPerCore, 2);
    EXPECT_EQ(info.coreCount, 8);
    EXPECT_EQ(info.logicalCpuCount, 16);
    EXPECT_TRUE(info.hasHyperThreading);
    EXPECT_TRUE(info.hasSSE);
    EXPECT_TRUE(info.hasSSE2);
    EXPECT_TRUE(info.hasSSE3);
    EXPECT_TRUE(info.hasSSE41);
    EXPECT_FALSE(info.hasSSE42);
    EXPECT_TRUE(info.hasAVX);
    EXPECT_TRUE(info.hasAVX2);
}

TEST(QV_CPUInfo, CoreCountsFollowVendorLeavesAndHyperThreading) {
    struct Case {
        const char* name;
        const char* vendor;
        uint32_t highestLeaf;
        bool hyperThreading;
        uint32_t leaf1Logical;     // leaf 1 EBX bits 16..23
        uint32_t leaf4CoresMinus1; // leaf 4 EAX bits 26..31
        uint32_t highestExtended;
        uint32_t amdCoresMinus1; // leaf 0x80000008 ECX bits 0..7
        int cores;
        int logical;
    };
    // Highest leaf 10 keeps the Intel rows off topology leaf 11, so cores come from leaf 4: 7 + 1
    // = 8. AMD rows use leaf 0x80000008, 15 + 1 = 16, or 1 core if that leaf is not announced.
    const Case cases[] = {
        {"old Intel with HT", "GenuineIntel", 10, true, 16, 7, 0, 0, 8, 16},
        {"old Intel without HT", "GenuineIntel", 10, false, 16, 7, 0, 0, 1, 1},
        {"old Intel with HT, one core", "GenuineIntel", 10, true, 0, 0, 0, 0, 1, 2},
        {"AMD with HT", "AuthenticAMD", 13, true, 32, 0, 0x80000008, 15, 16, 32},
        {"AMD without HT", "AuthenticAMD", 13, false, 32, 0, 0x80000008, 15, 1, 1},
        {"AMD without size leaf", "AuthenticAMD", 13, true, 4, 0, 0x80000004, 15, 1, 4},
        {"other vendor", "CentaurHauls", 13, true, 8, 3, 0x80000008, 7, 0, 0},
    };
    for (const Case& c : cases) {
        FakeCpu cpu;
        cpu[{0, 0}] = vendorLeaf(c.highestLeaf, c.vendor);
        cpu[{1, 0}] = {0, c.leaf1Logical << 16, 0, c.hyperThreading ? kHyperThreading : 0};
        cpu[{4, 0}] = {c.leaf4CoresMinus1 << 26, 0, 0, 0};
        cpu[{0x80000000, 0}] = {c.highestExtended, 0, 0, 0};
        cpu[{0x80000008, 0}] = {0, 0, c.amdCoresMinus1, 0};
        const QV_CPUInfo info = describe(cpu);
        EXPECT_EQ(info.coreCount, c.cores) << c.name;
        EXPECT_EQ(info.logicalCpuCount, c.logical) << c.name;
    }
}

// The map does answer leaf 7 and the brand leaves, but the announced maxima, 1 and 0x80000001, lie
// below them, so their content must be ignored.
TEST(QV_CPUInfo, LeavesAboveTheHighestAreNotTrusted) {
    FakeCpu cpu;
    cpu[{0, 0}] = vendorLeaf(1, "GenuineIntel");
    cpu[{7, 0}] = {0, 1U << 5, 0, 0};
    cpu[{0x80000000, 0}] = {0x80000001, 0, 0, 0};
    addBrand(cpu, std::string(48, 'x'));
    const QV_CPUInfo info = describe(cpu);
    EXPECT_FALSE(info.hasAVX2);
    EXPECT_EQ(info.brandString, "");
}

// With 0 threads per core there is nothing to divide 4 by, so the core count stays 0 while the
// logical count stands.
TEST(QV_CPUInfo, TopologyWithoutThreadsPerCoreLeavesCoreCountUnknown) {
    FakeCpu cpu;
    cpu[{0, 0}] = vendorLeaf(11, "GenuineIntel");
    cpu[{11, 0}] = {0, 0, 1U << 8, 0};
    cpu[{11, 1}] = {0, 4, 2U << 8, 0};
    const QV_CPUInfo info = describe(cpu);
    EXPECT_EQ(info.coreCount, 0);
    EXPECT_EQ(info.logicalCpuCount, 4);
}

TEST(QV_CPUInfo, VendorDropsNonPrintableBytes) {
    FakeCpu cpu;
    // The literal is split before f, which would otherwise be read as part of the hex escape.
    cpu[{0, 0}] = vendorLeaf(0, "Ab\tc\0\0\0\0de\x01" "f");
    EXPECT_EQ(describe(cpu).vendorId, "Abcdef");
}

TEST(QV_CPUInfo, DescribesThisMachineWithoutFailing) {
    const QV_CPUInfo info;
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(info.vendorId.Size(), 12u);
    EXPECT_TRUE(info.hasSSE2);
#endif
    // 0 is allowed, since it is the answer for a count that could not be found.
    EXPECT_GE(info.logicalCpuCount, 0);
}
