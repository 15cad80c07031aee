/*
 * Gathers facts about the machine from kernel files, uname and sysconf. processorType(),
 * osVersion() and memory() fetch raw text and pass it to parse functions that work on strings
 * alone. A file that cannot be read mostly counts as empty text, so it ends in an empty result and
 * not in an error. memory() joins two sources, the system's figures and the process's own, and
 * nothing is cached between calls.
 */
#include "Platform/qvMachineFacts.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

constexpr unsigned long kDisplayControllerClass = 0x03;

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    // Text of blanks only stops here, so the search for the last non-blank below always finds one.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// An empty file gives an empty string; nullopt means the file could not be opened.
std::optional<std::string> readFileIfAny(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string readTrimmed(const std::string& path) {
    return trimmed(readFileIfAny(path).value_or(""));
}

std::optional<uint64_t> parseUnsigned(std::string_view text, int base = 10) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Text after the number is accepted: "16384 kB" gives 16384, which parseMemInfo() relies on.
    // from_chars skips no blanks and takes no 0x prefix, so callers remove both first.
    if (ec != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

std::string withoutHexPrefix(const std::string& text) {
    return text.rfind("0x", 0) == 0 ? text.substr(2) : text;
}

std::optional<std::string> displayDeviceModel(const std::filesystem::path& device) {
    const auto deviceClass = parseUnsigned(withoutHexPrefix(readTrimmed(device / "class")), 16);
    // The top byte of the 24-bit class code is the base class: 0x030000 >> 16 is 0x03 and passes,
    // while 0x020000 gives 0x02 and is left out. A class file that cannot be read also ends here.
    if (!deviceClass || (*deviceClass >> 16) != kDisplayControllerClass) {
        return std::nullopt;
    }
    const std::string vendor = withoutHexPrefix(readTrimmed(device / "vendor"));
    const std::string model = withoutHexPrefix(readTrimmed(device / "device"));
    if (vendor.empty() || model.empty()) {
        return std::nullopt;
    }
    return vendor + ":" + model;
}

std::optional<uint64_t> pageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::optional<uint64_t>(static_cast<uint64_t>(size)) : std::nullopt;
}

void addProcessSizes(QvMemoryFacts& facts) {
    const auto statm = readFileIfAny("/proc/self/statm");
    const auto page = pageSize();
    if (!statm || !page) {
        return;
    }
    // The first two fields of statm are the virtual and resident sizes in pages: 500 pages of 4096
    // bytes are 2048000 bytes. Both figures are set together or not at all.
    std::istringstream fields(*statm);
    std::string virtualPages;
    std::string residentPages;
    fields >> virtualPages >> residentPages;
    const auto virtualCount = parseUnsigned(virtualPages);
    const auto residentCount = parseUnsigned(residentPages);
    if (virtualCount && residentCount) {
        facts.processVirtualBytes = *virtualCount * *page;
        facts.processResidentBytes = *residentCount * *page;
    }
}

} // namespace

std::string qvMachineFacts::hardwareModel(const std::string& dmiFolder) {
    return readTrimmed(dmiFolder + "/product_name");
}

std::string qvMachineFacts::processorType(const std::string& cpuInfoPath) {
    return parseCpuInfoModelName(readFileIfAny(cpuInfoPath).value_or(""));
}

long qvMachineFacts::onlineProcessorCount() {
    // A failure of sysconf reaches the caller as -1.
    return sysconf(_SC_NPROCESSORS_ONLN);
}

std::vector<std::string> qvMachineFacts::displayDeviceModels(const std::string& pciDevicesFolder) {
    std::error_code error;
    std::vector<std::filesystem::path> devices;
    // With the error_code, a folder that cannot be opened is an empty range and not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(pciDevicesFolder, error)) {
        devices.push_back(entry.path());
    }
    // Directory iteration has no defined order. PCI addresses are zero-padded, so sorting the
    // paths as text gives address order.
    std::sort(devices.begin(), devices.end());
    std::vector<std::string> models;
    for (const auto& device : devices) {
        if (auto model = displayDeviceModel(device)) {
            models.push_back(*model);
        }
    }
    return models;
}

std::optional<QvOsVersion> qvMachineFacts::osVersion() {
    struct utsname names {};
    if (uname(&names) != 0) {
        return std::nullopt;
    }
    return parseKernelRelease(names.release);
}

QvMemoryFacts qvMachineFacts::memory() {
    QvMemoryFacts facts = parseMemInfo(readFileIfAny("/proc/meminfo").value_or(""));
    addProcessSizes(facts);
    return facts;
}

std::string qvMachineFacts::parseCpuInfoModelName(const std::string& cpuInfo) {
    std::istringstream lines(cpuInfo);
    std::string line;
    while (std::getline(lines, line)) {
        // The key is trimmed because the file pads it with a tab before the colon. The first match
        // wins, so the model of the first processor listed stands for all of them.
        const size_t colon = line.find(':');
        if (colon != std::string::npos && trimmed(line.substr(0, colon)) == "model name") {
            return trimmed(line.substr(colon + 1));
        }
    }
    return {};
}

QvOsVersion qvMachineFacts::parseKernelRelease(const std::string& release) {
    long parts[3] = {0, 0, 0};
    const char* cursor = release.data();
    const char* end = release.data() + release.size();
    for (long& part : parts) {
        const auto [next, ec] = std::from_chars(cursor, end, part);
        // The number is already stored when this stops the loop: "6.8.0-45" gives 6, 8 and 0,
        // ending at the "-", and "6.8" ends after the second part with the third still 0. When no
        // number can be read, from_chars leaves the part at 0.
        if (ec != std::errc() || next == end || *next != '.') {
            break;
        }
        cursor = next + 1;
    }
    return {parts[0], parts[1], parts[2]};
}

QvMemoryFacts qvMachineFacts::parseMemInfo(const std::string& memInfo) {
    std::map<std::string, uint64_t> kilobytes;
    std::istringstream lines(memInfo);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // The figures are in units of 1024 bytes, and the "kB" after the number is ignored. Lines
        // without a leading number are skipped.
        if (auto value = parseUnsigned(trimmed(line.substr(colon + 1)))) {
            kilobytes[line.substr(0, colon)] = *value;
        }
    }
    QvMemoryFacts facts;
    const auto total = kilobytes.find("MemTotal");
    const auto free = kilobytes.find("MemFree");
    if (total != kilobytes.end()) {
        facts.totalBytes = total->second * 1024;
    }
    // The comparison keeps the unsigned subtraction from wrapping. With a total of 1000 and 400
    // free, used is 600 * 1024 = 614400 bytes. Without a usable free figure the total is still
    // reported.
    if (total != kilobytes.end() && free != kilobytes.end() && free->second <= total->second) {
        facts.freeBytes = free->second * 1024;
        facts.usedBytes = (total->second - free->second) * 1024;
    }
    return facts;
}
