/*
 * Builds the text that opens a log. writeHeader frames date, host, product and build with dash
 * lines and calls writeMachineDescription, which streams the system, OS version and memory blocks
 * in that order. Facts read from qvMachineFacts are passed as arguments to formatters that return
 * finished strings, so a block's text is complete before it is streamed. Failures are caught at
 * two levels: CPU and OS version problems become a line inside their block, and anything else ends
 * the description but not the header. Nothing is cached here; the product fields are read from
 * g_config at each call.
 */
#include "Utils/qvLogHeader.h"

#include "Utils/qvUtils.h"
#include "qvConfig/QvConfig.h"

#include <string>

namespace {

const std::string kDashLine(68, '-');
// One blank deeper than kDetail: system lines use this prefix, while OS, memory and volume lines
// use kDetail.
constexpr const char* kSubItem = "         - ";
constexpr const char* kDetail = "        - ";
constexpr uint64_t kMegaShift = 20;

std::string flag(bool value) {
    return value ? "1" : "0";
}

// Whole units of 2^20 bytes, the remainder dropped: 17179869184 >> 20 gives "16384". Memory lines
// use this, volume lines use millionBytes.
std::string mega(uint64_t bytes) {
    return std::to_string(bytes >> kMegaShift);
}

// Decimal counterpart of mega for volume sizes, also rounded down: 500107862016 bytes give
// "500107".
std::string millionBytes(uint64_t bytes) {
    return std::to_string(bytes / 1000000);
}

// The last path component: "/media/disk" gives "disk". A path that ends in a slash, "/" included,
// is returned whole, because the part after the slash would be an empty name.
std::string volumeName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return path;
    }
    return path.substr(slash + 1);
}

} // namespace

void qvLogHeader::writeHeader(std::ostream& out, const qvUtf8String& hostAndVersion) {
    out << kDashLine << "\n";
    // An exception from any fact or formatter stops here, so a failing description cannot keep the
    // log from starting. Text streamed before the throw stays, the failure line follows it, and
    // the closing dashes are written in both cases.
    try {
        out << "Log creation DateTime : " << qvUtils::getCurrentDateTimeStr(0) << "\n";
        out << "Host and version : " << hostAndVersion << "\n";
        out << g_config.productName << " version " << g_config.productVersion.toString() << " - BUILD "
            << std::to_string(g_config.buildNumber) << "\n";
        writeMachineDescription(out);
    } catch (...) {
        out << "!! Stopped : Error happened !!\n";
    }
    out << kDashLine << "\n";
}

void qvLogHeader::writeMachineDescription(std::ostream& out) {
    out << "Architecture : "
        << "Intel"
        << "\n";
    out << "Hardware informations : \n";
    getSystemInfos(out);
    getOSVersion(out);
    getRamInformations(out);
}

void qvLogHeader::getSystemInfos(std::ostream& out) {
    out << "     - System : \n";
    out << GetOSXSystemInfos();
    // The CPU part has its own failure handling: if it let an exception out, writeHeader would
    // catch it and the OS version and memory blocks would be lost.
    out << cpuInfoLinesOrFailure();
}

void qvLogHeader::getOSVersion(std::ostream& out) {
    out << "     - OS Version : \n";
    // The title is already written when the version is queried, so a throw replaces just the
    // detail line and the memory block still follows.
    try {
        out << GetOSXVersion();
    } catch (...) {
        out << kDetail << "OSX older than 10.10\n";
    }
}

void qvLogHeader::getRamInformations(std::ostream& out) {
    out << "     - Memory : \n";
    out << getOSXRamInfos();
}

void qvLogHeader::getDriveInfos(std::ostream&) {}

qvUtf8String qvLogHeader::GetOSXSystemInfos() {
    return GetOSXSystemInfos(qvMachineFacts::hardwareModel(), qvMachineFacts::processorType(),
                             qvMachineFacts::onlineProcessorCount(), qvMachineFacts::displayDeviceModels());
}

qvUtf8String qvLogHeader::displayGraphicsInfo() {
    return displayGraphicsInfo(qvMachineFacts::displayDeviceModels());
}

qvUtf8String qvLogHeader::GetOSXVersion() {
    return GetOSXVersion(qvMachineFacts::osVersion());
}

qvUtf8String qvLogHeader::getOSXRamInfos() {
    return getOSXRamInfos(qvMachineFacts::memory());
}

qvUtf8String qvLogHeader::getOSXDriveInfos() {
    return getOSXDriveInfos(qvVolumeService::platform());
}

qvUtf8String qvLogHeader::GetOSXSystemInfos(const std::string& model, const std::string& processorType,
                                            long coreNumber, const std::vector<std::string>& gpuModels) {
    // Model and processor type lines are left out when their text is empty; the core number and at
    // least one GPU line are present in every result.
    std::string text;
    if (!model.empty()) {
        // The prefix is a plain character pointer, so one side must be a std::string for + to join
        // the texts; the same wrapping recurs in the formatters below.
        text += kSubItem + std::string("Model : ") + model + "\n";
    }
    if (!processorType.empty()) {
        text += kSubItem + std::string("Type : ") + processorType + "\n";
    }
    text += kSubItem + std::string("Core number : ") + std::to_string(coreNumber) + "\n";
    text += displayGraphicsInfo(gpuModels).Str();
    return text;
}

qvUtf8String qvLogHeader::displayGraphicsInfo(const std::vector<std::string>& gpuModels) {
    if (gpuModels.empty()) {
        return kSubItem + std::string("GPU Model : Nothing found\n");
    }
    std::string text;
    for (const std::string& model : gpuModels) {
        text += kSubItem + std::string("GPU Model : ") + model + "\n";
    }
    return text;
}

qvUtf8String qvLogHeader::cpuInfoLines(const QV_CPUInfo& cpu) {
    // The table order is the order of the printed lines; a further feature needs just one more
    // pair here.
    const std::pair<const char*, bool> features[] = {
        {"SSE", cpu.hasSSE},     {"SSE2", cpu.hasSSE2}, {"SSE3", cpu.hasSSE3}, {"SSE41", cpu.hasSSE41},
        {"SSE42", cpu.hasSSE42}, {"AVX", cpu.hasAVX},   {"AVX2", cpu.hasAVX2},
    };
    std::string text;
    text += kSubItem + std::string("CPU vendor : ") + cpu.vendorId.Str() + "\n";
    text += kSubItem + std::string("CPU Brand String : ") + cpu.brandString.Str() + "\n";
    text += kSubItem + std::string("Cores number : ") + std::to_string(cpu.coreCount) + "\n";
    text += kSubItem + std::string("Logical cores number : ") + std::to_string(cpu.logicalCpuCount) + "\n";
    text += kSubItem + std::string("Is CPU Hyper threaded : ") + flag(cpu.hasHyperThreading) + "\n";
    for (const auto& [name, present] : features) {
        text += kSubItem + std::string(name) + " : " + flag(present) + "\n";
    }
    return text;
}

qvUtf8String qvLogHeader::GetOSXVersion(const std::optional<QvOsVersion>& version) {
    // A missing version does not throw: the numbers of a default-built QvOsVersion are printed
    // instead.
    const QvOsVersion v = version.value_or(QvOsVersion{});
    return kDetail + std::string("OSX ") + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.patch) + "\n";
}

// The total line is written even when the total is unknown, then as 0. The other figures come in
// pairs, and a pair is left out unless both halves are known: free memory without used memory
// prints neither line.
qvUtf8String qvLogHeader::getOSXRamInfos(const QvMemoryFacts& memory) {
    std::string text = kDetail + std::string("Total RAM : ") + mega(memory.totalBytes.value_or(0)) + "\n";
    if (memory.freeBytes && memory.usedBytes) {
        text += kDetail + std::string("Free RAM (Mo) : ") + mega(*memory.freeBytes) + "\n";
        text += kDetail + std::string("Used RAM (Mo) : ") + mega(*memory.usedBytes) + "\n";
    }
    if (memory.processResidentBytes && memory.processVirtualBytes) {
        text += kDetail + std::string("Process Resident Size (Mo) : ") + mega(*memory.processResidentBytes) +
                "\n";
        text +=
            kDetail + std::string("Process Virtual Size (Mo) : ") + mega(*memory.processVirtualBytes) + "\n";
    }
    return text;
}

qvUtf8String qvLogHeader::getOSXDriveInfos(const qvVolumeService& volumes) {
    std::string text;
    for (const std::string& path : volumes.mountedLocalVolumePaths()) {
        text += volumeLines(volumes, path).Str();
    }
    return text;
}

qvUtf8String qvLogHeader::cpuInfoLinesOrFailure() {
    try {
        // The QV_CPUInfo is built inside the try, so a throw from its constructor is turned into
        // the failure line as well as one from the formatting.
        return cpuInfoLines(QV_CPUInfo());
    } catch (...) {
        return kSubItem + std::string("CPU : Impossible to get CPU INFOs\n");
    }
}

qvUtf8String qvLogHeader::volumeLines(const qvVolumeService& volumes, const std::string& path) {
    qvVolumeService::FileSystemInfo info;
    // When the lookup fails, known is false and masks every flag taken from info, so a volume of
    // unknown kind shows 0 for both isInternal and isRemovable.
    const bool known = volumes.fileSystemInfoForPath(path, info);
    qvVolumeService::FileSystemSizes sizes;
    volumes.fileSystemSizesForPath(path, sizes);
    // The flags Linux cannot tell (automount, encryption, journaling, file protection) stay 0.
    const std::pair<const char*, bool> flags[] = {
        {"isAutomounted", false},
        {"isBrowsable", true},
        {"isEjectable", known && info.removable},
        {"isEncrypted", false},
        {"isInternal", known && !info.removable},
        {"isJournaling", false},
        {"isLocal", true},
        {"isReadOnly", known && !info.writable},
        {"isRemovable", known && info.removable},
        {"isRootFileSystem", path == "/"},
        {"supportsFileProtection", false},
    };
    std::string text = "    - Volume Name : " + volumeName(path) + "\n";
    text += kDetail + std::string("URL : file://") + path + "\n";
    for (const auto& [name, value] : flags) {
        text += kDetail + std::string(name) + " : " + flag(value) + "\n";
    }
    text += kDetail + std::string("Total size (Mo): ") + millionBytes(sizes.total) + "\n";
    text += kDetail + std::string("Available size (Mo): ") + millionBytes(sizes.free) + "\n";
    // The single free figure serves all three availability lines.
    text +=
        kDetail + std::string("Available for important usage size (Mo): ") + millionBytes(sizes.free) + "\n";
    text += kDetail + std::string("Available for opportunistic usage size (Mo): ") +
            millionBytes(sizes.free) + "\n";
    return text;
}
