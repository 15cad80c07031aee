#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct QvOsVersion {
    long major = 0;
    long minor = 0;
    long patch = 0;
};

// Memory figures in bytes; a figure the system did not give stays empty.
struct QvMemoryFacts {
    std::optional<uint64_t> totalBytes;
    std::optional<uint64_t> freeBytes;
    std::optional<uint64_t> usedBytes;
    std::optional<uint64_t> processResidentBytes;
    std::optional<uint64_t> processVirtualBytes;
};

// The machine facts of the log header, read from uname, /proc and sysfs.
class qvMachineFacts {
public:
    // The machine's DMI product name; empty when unknown.
    static std::string hardwareModel(const std::string& dmiFolder = "/sys/class/dmi/id");
    // The processor's model name; empty when unknown.
    static std::string processorType(const std::string& cpuInfoPath = "/proc/cpuinfo");
    static long onlineProcessorCount();
    // "vendor:device" of every PCI display device, in address order; empty when none can be read.
    static std::vector<std::string>
    displayDeviceModels(const std::string& pciDevicesFolder = "/sys/bus/pci/devices");
    // Empty when the system does not tell its release.
    static std::optional<QvOsVersion> osVersion();
    static QvMemoryFacts memory();

    static std::string parseCpuInfoModelName(const std::string& cpuInfo);
    // The leading "major.minor.patch" numbers of a kernel release; missing parts are 0.
    static QvOsVersion parseKernelRelease(const std::string& release);
    // Total and free from /proc/meminfo; used is what is not free.
    static QvMemoryFacts parseMemInfo(const std::string& memInfo);
};
