#include "FileSystem/qvCaseRule.h"

#include "FileSystem/qvCaseFolding.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvLockedEntry.h"
#include "FileSystem/qvResolvedPath.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

// Whether the folder's file system finds a new probe file, whose name ends in name, under that name with
// other in its place; nothing when no probe can be made there or the lookup fails otherwise. The probe's name
// is one nobody can guess, so nobody can have put a file under the other spelling first.
std::optional<bool> findsUnder(const std::string& folder, const std::string& name, const std::string& other) {
    qvLockedEntry probe;
    if (!probe.createFile(folder, qvLeftoverFiles::kCopyPrefix, 0600, "-" + name))
        return std::nullopt;
    const std::string& path = probe.path();
    struct stat info {};
    const int found = ::lstat((path.substr(0, path.size() - name.size()) + other).c_str(), &info);
    const int error = errno;
    probe.remove();
    if (found == 0)
        return true;
    return error == ENOENT ? std::optional<bool>(false) : std::nullopt;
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
    if (const std::optional<bool> ignores = findsUnder(existing, "case", "CASE"))
        m_devices.emplace(info.st_dev, *ignores ? existing : std::string());
}

bool qvCaseRule::ignoresCase(dev_t device) const {
    const auto known = m_devices.find(device);
    return known != m_devices.end() && !known->second.empty();
}

bool qvCaseRule::sameName(dev_t device, const std::string& name, const std::string& other) {
    if (name == other)
        return true;
    auto [part, otherPart] = qvCaseFolding::differingParts(name, other);
    if (otherPart < part)
        std::swap(part, otherPart);
    auto key = std::make_tuple(device, std::move(part), std::move(otherPart));
    const auto known = m_sameNames.find(key);
    if (known != m_sameNames.end())
        return known->second;
    const auto asked = m_devices.find(device);
    std::optional<bool> same;
    if (asked != m_devices.end() && !asked->second.empty())
        same = findsUnder(asked->second, std::get<1>(key), std::get<2>(key));
    return m_sameNames.emplace(std::move(key), same.value_or(true)).first->second;
}
