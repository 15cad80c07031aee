#pragma once

#include <cstdint>

// The four registers one CPUID leaf answers.
struct QvCpuIdRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Runs the CPUID instruction; all registers are 0 on processors without it.
class qvCpuId {
public:
    static QvCpuIdRegisters query(uint32_t leaf, uint32_t subLeaf);
};
