/*
 * Reads the CPUID registers through cpuid.h on x86; other builds return the struct's zero
 * defaults.
 */
#include "Platform/qvCpuId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

QvCpuIdRegisters qvCpuId::query(uint32_t leaf, uint32_t subLeaf) {
    QvCpuIdRegisters r;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}
