#pragma once

#include "Platform/qvMachineFacts.h"
#include "Platform/qvVolumeService.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_CPUInfo.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The text at the top of every log file: product, host and a description of the machine.
// The no-argument members gather the facts from the platform; the others only format them.
class qvLogHeader {
public:
    // The whole header between two lines of 68 dashes.
    static void writeHeader(std::ostream& out, const qvUtf8String& hostAndVersion);
    // The architecture line, the hardware title and the system, OS version and memory blocks.
    static void writeMachineDescription(std::ostream& out);

    static void getSystemInfos(std::ostream& out);
    static void getOSVersion(std::ostream& out);
    static void getRamInformations(std::ostream& out);
    // Volumes are not part of the header.
    static void getDriveInfos(std::ostream& out);

    static qvUtf8String GetOSXSystemInfos();
    static qvUtf8String displayGraphicsInfo();
    static qvUtf8String GetOSXVersion();
    static qvUtf8String getOSXRamInfos();
    static qvUtf8String getOSXDriveInfos();

    static qvUtf8String GetOSXSystemInfos(const std::string& model, const std::string& processorType,
                                          long coreNumber, const std::vector<std::string>& gpuModels);
    static qvUtf8String displayGraphicsInfo(const std::vector<std::string>& gpuModels);
    static qvUtf8String cpuInfoLines(const QV_CPUInfo& cpu);
    static qvUtf8String GetOSXVersion(const std::optional<QvOsVersion>& version);
    static qvUtf8String getOSXRamInfos(const QvMemoryFacts& memory);
    static qvUtf8String getOSXDriveInfos(const qvVolumeService& volumes);

private:
    static qvUtf8String cpuInfoLinesOrFailure();
    static qvUtf8String volumeLines(const qvVolumeService& volumes, const std::string& path);
};
