#pragma once

#include "Platform/qvCpuId.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <functional>

// The processor as the CPUID instruction describes it, for the log header.
class QV_CPUInfo {
public:
    using CpuIdQuery = std::function<QvCpuIdRegisters(uint32_t leaf, uint32_t subLeaf)>;

    // Describes the processor this code runs on.
    QV_CPUInfo();
    // Decodes the registers the query answers, so any processor can be described.
    explicit QV_CPUInfo(const CpuIdQuery& cpuid);

    qvUtf8String vendorId;
    qvUtf8String brandString;
    int threadsPerCore = 1;
    int coreCount = 0;
    int logicalCpuCount = 0;
    bool hasHyperThreading = false;
    bool hasSSE = false;
    bool hasSSE2 = false;
    bool hasSSE3 = false;
    bool hasSSE41 = false;
    bool hasSSE42 = false;
    bool hasAVX = false;
    bool hasAVX2 = false;

private:
    void readVendor(const CpuIdQuery& cpuid, uint32_t& highestLeaf);
    void readFeatures(const CpuIdQuery& cpuid, uint32_t highestLeaf);
    void readIntelTopology(const CpuIdQuery& cpuid, uint32_t highestLeaf);
    void readAmdTopology(const CpuIdQuery& cpuid, uint32_t highestLeaf);
    void adjustForHyperThreading();
    void readBrandString(const CpuIdQuery& cpuid);
};
