/*
 * Turns a path into a text key that can be compared, and on file systems that ignore letter case
 * also into a case-blind path. The constructor does all the asking, so the comparisons touch no
 * disk and reflect the moment of construction. The device found while building the key then
 * decides whether the second form is needed.
 */
#include "FileSystem/qvFileIdentity.h"

#include "FileSystem/qvCaseRule.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvResolvedPath.h"

#include <string>
#include <sys/stat.h>

namespace {

// Device 5 and inode 12 give "inode 5:12"; a missing "a/b" below that folder gives "inode
// 5:12/a/b".
std::string inodeKey(const struct stat& info) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The deepest existing folder, then the rest of the path; device is that folder's.
std::string missingKey(const std::string& path, dev_t& device) {
    const qvResolvedPath resolved(path);
    struct stat info {};
    // On failure device keeps the value the caller gave it, and the "path " prefix keeps this key
    // apart from inode keys.
    if (::stat(resolved.existing().c_str(), &info) != 0)
        return "path " + path;
    device = info.st_dev;
    std::string key = inodeKey(info);
    for (const std::string& part : resolved.missing())
        key += "/" + part;
    return key;
}

// Where the path leads, every link followed but, for an entry, the last one.
std::string spelling(const std::string& path, qvFileIdentity::LastLink last) {
    // Trailing slashes would leave the last name empty: "/x/a//" becomes "/x/a", while "/" stays
    // whole.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::string name = trimmed.substr(trimmed.rfind('/') + 1);
    // Root, "." and ".." have no entry name to keep, so they are resolved whole even for Entry.
    if (last == qvFileIdentity::LastLink::Follow || name.empty() || name == "." || name == "..")
        return qvResolvedPath(path).text();
    const std::string folder = qvResolvedPath(qvLeftoverFiles::folderOf(trimmed)).text();
    // A root folder already ends in '/', so "/" and "a" give "/a".
    return folder.empty() ? folder : folder + (folder.back() == '/' ? "" : "/") + name;
}

} // namespace

qvFileIdentity::qvFileIdentity(const qvUtf8String& path, LastLink last, qvCaseRule* cases) {
    if (path.Str().empty())
        return;
    struct stat info {};
    const int found = last == LastLink::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    dev_t device = info.st_dev;
    // For a path not found, missingKey replaces device with that of the deepest existing folder,
    // which the case question below needs.
    m_key = found == 0 ? inodeKey(info) : missingKey(path.Str(), device);
    if (cases == nullptr || !cases->ignoresCase(device))
        return;
    m_caseBlind = qvCaseBlindPath(spelling(path.Str(), last), device, *cases);
}

bool qvFileIdentity::sameFileAs(const qvFileIdentity& other) const {
    return (!m_key.empty() && m_key == other.m_key) || m_caseBlind.sameAs(other.m_caseBlind);
}

bool qvFileIdentity::sameFileSpelledAs(const qvFileIdentity& other) const {
    // Two hard links share a key, but where case is ignored their spellings differ and they fail
    // this test.
    return !m_key.empty() && m_key == other.m_key && m_caseBlind.spelling() == other.m_caseBlind.spelling();
}
