/*
 * Splits a path into an existing part, found by trying stat() on ever shorter prefixes, and the
 * components left over. The constructor does this once; text() follows the links of the existing
 * part anew at each call and appends the rest.
 */
#include "FileSystem/qvResolvedPath.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The first count components as written, for the kernel to resolve: "lnk/.." is the folder above the
// link's target, not the folder holding the link.
std::string folderText(bool absolute, const std::vector<std::string>& parts, size_t count) {
    std::string text = absolute ? "/" : "";
    for (size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : "/") + parts[i];
    return text.empty() ? "." : text;
}

} // namespace

qvResolvedPath::qvResolvedPath(const std::string& path) {
    struct stat info {};
    // stat() follows links, so a link whose target is missing counts as missing too, and its name
    // is kept as written.
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        m_existing = path;
        return;
    }
    const bool absolute = !path.empty() && path.front() == '/';
    const std::vector<std::string> parts = components(path);
    // The whole path has just failed, so the search starts one component shorter; at 0 it ends
    // untested with "/" or ".".
    size_t existing = parts.empty() ? 0 : parts.size() - 1;
    while (existing > 0 && ::stat(folderText(absolute, parts, existing).c_str(), &info) != 0)
        --existing;
    m_existing = folderText(absolute, parts, existing);
    for (size_t i = existing; i < parts.size(); ++i) {
        // For /a/new/../x where only /a exists, "new" is added, then taken back, and "x" alone
        // remains.
        if (parts[i] == "..") {
            if (m_missing.empty())
                m_existing += "/..";
            else
                m_missing.pop_back();
        } else if (parts[i] != ".") {
            m_missing.push_back(parts[i]);
        }
    }
}

std::string qvResolvedPath::text() const {
    std::error_code error;
    std::string text = std::filesystem::canonical(m_existing, error).string();
    // This must come before the loop, as back() needs a text that is not empty.
    if (error)
        return std::string();
    for (const std::string& part : m_missing)
        text += (text.back() == '/' ? "" : "/") + part;
    return text;
}
