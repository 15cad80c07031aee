/*
 * Decodes CPUID registers into vendor, brand, feature flags and core counts, all during
 * construction. The vendor leaf comes first because it also gives the highest basic leaf, which
 * limits the later basic reads, and because the vendor text selects the topology decoder. Features
 * must be read before topology, since the fallback count correction depends on the hyper-threading
 * flag. A vendor matching neither decoder keeps the default counts.
 */
#include "Utils/QV_CPUInfo.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kExtendedBase = 0x80000000;
constexpr uint32_t kTopologyLeaf = 11;

bool bit(uint32_t value, int index) {
    return ((value >> index) & 1U) != 0;
}

uint32_t bits(uint32_t value, int first, int count) {
    // The count must stay below 32, or the shift is undefined. With first 16 and count 8,
    // 0x00100800 gives 0x10, which is 16.
    return (value >> first) & ((1U << count) - 1U);
}

std::string registerText(uint32_t value) {
    char text[4];
    std::memcpy(text, &value, sizeof(text));
    return std::string(text, sizeof(text));
}

qvUtf8String printable(std::string text) {
    qvUtf8String result(std::move(text));
    result.FilterNonPrintableChars();
    return result;
}

} // namespace

QV_CPUInfo::QV_CPUInfo() : QV_CPUInfo(qvCpuId::query) {}

QV_CPUInfo::QV_CPUInfo(const CpuIdQuery& cpuid) {
    uint32_t highestLeaf = 0;
    readVendor(cpuid, highestLeaf);
    readFeatures(cpuid, highestLeaf);
    const qvUtf8String vendor = vendorId.UpperCased();
    if (vendor.Includes("INTEL")) {
        readIntelTopology(cpuid, highestLeaf);
    } else if (vendor.Includes("AMD")) {
        readAmdTopology(cpuid, highestLeaf);
    }
    readBrandString(cpuid);
}

void QV_CPUInfo::readVendor(const CpuIdQuery& cpuid, uint32_t& highestLeaf) {
    const QvCpuIdRegisters leaf0 = cpuid(0, 0);
    highestLeaf = leaf0.eax;
    // The vendor text is spread over EBX, EDX, ECX in that order: "Genu", "ineI", "ntel".
    vendorId = printable(registerText(leaf0.ebx) + registerText(leaf0.edx) + registerText(leaf0.ecx));
}

void QV_CPUInfo::readFeatures(const CpuIdQuery& cpuid, uint32_t highestLeaf) {
    // Leaves above the highest one answer another leaf's data, so they are not read.
    if (highestLeaf >= 1) {
        const QvCpuIdRegisters leaf1 = cpuid(1, 0);
        hasHyperThreading = bit(leaf1.edx, 28);
        hasSSE = bit(leaf1.edx, 25);
        hasSSE2 = bit(leaf1.edx, 26);
        hasSSE3 = bit(leaf1.ecx, 0);
        hasSSE41 = bit(leaf1.ecx, 19);
        hasSSE42 = bit(leaf1.ecx, 20);
        hasAVX = bit(leaf1.ecx, 28);
    }
    if (highestLeaf >= 7) {
        hasAVX2 = bit(cpuid(7, 0).ebx, 5);
    }
}

void QV_CPUInfo::readIntelTopology(const CpuIdQuery& cpuid, uint32_t highestLeaf) {
    if (highestLeaf >= kTopologyLeaf) {
        for (uint32_t subLeaf = 0; subLeaf < 4; ++subLeaf) {
            const QvCpuIdRegisters level = cpuid(kTopologyLeaf, subLeaf);
            const uint32_t levelType = bits(level.ecx, 8, 8);
            if (levelType == 1) {
                // Level type 1 counts the threads of one core; type 2 counts all logical
                // processors of the package, threads included. With 2 and 16 the division below
                // gives 8 cores.
                threadsPerCore = static_cast<int>(bits(level.ebx, 0, 16));
            } else if (levelType == 2) {
                logicalCpuCount = static_cast<int>(bits(level.ebx, 0, 16));
            }
        }
        // A hypervisor may report no thread per core; the core count then stays unknown.
        if (threadsPerCore > 0) {
            coreCount = logicalCpuCount / threadsPerCore;
        }
        return;
    }
    if (highestLeaf >= 1) {
        logicalCpuCount = static_cast<int>(bits(cpuid(1, 0).ebx, 16, 8));
    }
    if (highestLeaf >= 4) {
        // The field holds the count minus one, so 3 means 4 cores.
        coreCount = static_cast<int>(bits(cpuid(4, 0).eax, 26, 6)) + 1;
    }
    adjustForHyperThreading();
}

void QV_CPUInfo::readAmdTopology(const CpuIdQuery& cpuid, uint32_t highestLeaf) {
    if (highestLeaf >= 1) {
        logicalCpuCount = static_cast<int>(bits(cpuid(1, 0).ebx, 16, 8));
    }
    // Extended leaf 0 answers the highest extended leaf in EAX, so it is asked before leaf
    // 0x80000008 is read.
    if (cpuid(kExtendedBase, 0).eax >= kExtendedBase + 8) {
        coreCount = static_cast<int>(bits(cpuid(kExtendedBase + 8, 0).ecx, 0, 8)) + 1;
    }
    adjustForHyperThreading();
}

void QV_CPUInfo::adjustForHyperThreading() {
    // The flag means more than one logical processor per package, which several cores also
    // satisfy, so a core count above 1 is left alone. With the flag set, 0 cores and 1 logical
    // processor become 1 and 2.
    if (!hasHyperThreading) {
        coreCount = 1;
        logicalCpuCount = 1;
    } else if (coreCount <= 1) {
        coreCount = 1;
        logicalCpuCount = std::max(logicalCpuCount, 2);
    }
}

void QV_CPUInfo::readBrandString(const CpuIdQuery& cpuid) {
    if (cpuid(kExtendedBase, 0).eax < kExtendedBase + 4) {
        return;
    }
    std::string brand;
    for (uint32_t leaf = kExtendedBase + 2; leaf <= kExtendedBase + 4; ++leaf) {
        const QvCpuIdRegisters r = cpuid(leaf, 0);
        brand += registerText(r.eax) + registerText(r.ebx) + registerText(r.ecx) + registerText(r.edx);
    }
    // Some brand strings are padded on the left. If the text is all spaces the search gives npos,
    // and the erase empties it.
    brand.erase(0, brand.find_first_not_of(' '));
    brandString = printable(std::move(brand));
}
