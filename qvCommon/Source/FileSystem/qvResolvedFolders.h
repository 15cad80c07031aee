#pragma once

#include <optional>
#include <string>
#include <unordered_map>

// Where many paths lead at one moment, as qvResolvedPath tells it, each folder above them resolved once: a
// plan of thousands of folders in one place follows the links of their common part once, not once each.
class qvResolvedFolders {
public:
    // qvResolvedPath(path).text(), with the folders as they are now.
    std::string text(const std::string& path);

private:
    // An existing folder's path with every link followed, or nothing; kept for the paths below it.
    const std::optional<std::string>& canonical(const std::string& folder);

    std::unordered_map<std::string, std::optional<std::string>> m_canonical;
};
