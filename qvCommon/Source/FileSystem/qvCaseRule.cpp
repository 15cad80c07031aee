#include "FileSystem/qvCaseRule.h"

#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvLockedEntry.h"
#include "FileSystem/qvResolvedPath.h"
#include "String/qvString.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// Whatever the process's locale.
std::string asciiUpper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// Whether the folder's file system finds the probe under its name in upper case; nothing when no probe can be
// made there. The probe's name holds lower-case letters, and nobody can have put its upper-case twin first.
std::optional<bool> probeIgnoresCase(const std::string& folder) {
    qvLockedEntry probe;
    if (!probe.createFile(folder, qvLeftoverFiles::kCopyPrefix))
        return std::nullopt;
    const std::string& path = probe.path();
    const size_t name = path.rfind('/') + 1;
    struct stat info {};
    const bool found = ::lstat((path.substr(0, name) + asciiUpper(path.substr(name))).c_str(), &info) == 0;
    probe.remove();
    return found;
}

} // namespace

void qvCaseRule::learnFrom(const std::string& folder) {
    if (!m_asked.insert(folder).second)
        return;
    std::string existing = folder;
    struct stat info {};
    if (::stat(existing.c_str(), &info) != 0) {
        existing = qvResolvedPath(folder).existing();
        if (::stat(existing.c_str(), &info) != 0)
            return;
    }
    if (!S_ISDIR(info.st_mode) || m_devices.count(info.st_dev) != 0)
        return;
    if (const std::optional<bool> ignores = probeIgnoresCase(existing))
        m_devices.emplace(info.st_dev, *ignores);
}

bool qvCaseRule::ignoresCase(dev_t device) const {
    const auto known = m_devices.find(device);
    return known != m_devices.end() && known->second;
}

std::string qvCaseRule::folded(const std::string& name) {
    const std::string upper = qvString::Utf8ToUpper(name.c_str());
    return upper.empty() ? asciiUpper(name) : upper;
}
