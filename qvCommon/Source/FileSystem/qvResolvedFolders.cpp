/*
 * Finds where paths lead and remembers the answer for each folder, so that paths sharing folders
 * ask the file system less. A plain absolute path is cut at its last slash: text() takes the
 * folder from canonical(), which climbs towards the root by recursion and builds the answer on the
 * way back. Paths of another shape, and last entries that are links or missing, get the full
 * resolution instead.
 */
#include "FileSystem/qvResolvedFolders.h"

#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvResolvedPath.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// An absolute path without "." or ".." components, empty ones or a trailing slash: its folder is the text
// before its last slash, as the kernel reads it.
bool isPlain(const std::string& path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.find("//") != std::string::npos)
        return false;
    return path.find("/./") == std::string::npos && path.find("/../") == std::string::npos &&
           path.compare(path.size() - 2, 2, "/.") != 0 && path.compare(path.size() - 3, 3, "/..") != 0;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// The path's name below its folder, followed by nothing: no link stands there.
bool isEntryNoLink(const std::string& path, bool& isFolder) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    isFolder = S_ISDIR(info.st_mode);
    return true;
}

} // namespace

const std::optional<std::string>& qvResolvedFolders::canonical(const std::string& folder) {
    const auto known = m_canonical.find(folder);
    // Failures are kept like answers, for the life of the object: a folder made or relinked after
    // its first lookup is not noticed.
    if (known != m_canonical.end())
        return known->second;
    std::optional<std::string> resolved;
    const std::string parent = qvLeftoverFiles::folderOf(folder);
    bool isFolder = false;
    if (folder == "/") {
        resolved = folder;
    } else if (const std::optional<std::string>& above = canonical(parent);
               above && isEntryNoLink(folder, isFolder)) {
        // Something other than a folder leaves the result empty, which sends paths below it to the
        // full resolution.
        if (isFolder)
            resolved = joined(*above, folder.substr(folder.rfind('/') + 1));
    } else {
        // With /a/lnk a link to the real folder /b, canonical("/a/lnk") gets /b here, and
        // text("/a/lnk/f") gives /b/f.
        std::error_code error;
        const std::filesystem::path path = std::filesystem::canonical(folder, error);
        if (!error && std::filesystem::is_directory(path, error))
            resolved = path.string();
    }
    return m_canonical.emplace(folder, std::move(resolved)).first->second;
}

std::string qvResolvedFolders::text(const std::string& path) {
    bool isFolder = false;
    if (isPlain(path)) {
        const std::optional<std::string>& folder = canonical(qvLeftoverFiles::folderOf(path));
        if (folder && isEntryNoLink(path, isFolder))
            return joined(*folder, path.substr(path.rfind('/') + 1));
    }
    return qvResolvedPath(path).text();
}
