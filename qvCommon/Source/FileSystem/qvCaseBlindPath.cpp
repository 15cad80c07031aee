/*
 * Decides whether two paths lead to one file where letter case is ignored. The constructor
 * prepares a loose key from the folder's key and the last name; sameAs uses it as a cheap filter,
 * then has qvCaseRule compare the names pair by pair.
 */
#include "FileSystem/qvCaseBlindPath.h"

#include "FileSystem/qvCaseFolding.h"
#include "FileSystem/qvCaseRule.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <sstream>
#include <vector>

namespace {

// Empty pieces are dropped because the text after a mount point such as /Volumes/Card starts with
// a slash, while after "/" it does not.
std::vector<std::string> namesIn(const std::string& path) {
    std::vector<std::string> names;
    std::istringstream parts(path);
    for (std::string name; std::getline(parts, name, '/');) {
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

} // namespace

qvCaseBlindPath::qvCaseBlindPath(std::string spelling, dev_t device, qvCaseRule& cases)
    : m_spelling(std::move(spelling)), m_device(device), m_cases(&cases) {
    const size_t slash = m_spelling.rfind('/');
    // Without a last name there is nothing to compare, so the key stays empty and the path equals
    // nothing, not even itself.
    if (slash == std::string::npos || slash + 1 == m_spelling.size())
        return;
    const qvCaseBlindFolders::Folder& folder = cases.folder(qvLeftoverFiles::folderOf(m_spelling));
    // A path whose folder lies on another file system is a mount point itself: it has no names to compare.
    if (folder.device != device)
        return;
    m_mountPointLength = folder.mountPointLength;
    m_looseKey = folder.looseKey + "/" + qvCaseFolding::loose(m_spelling.substr(slash + 1));
}

bool qvCaseBlindPath::sameAs(const qvCaseBlindPath& other) const {
    if (m_looseKey.empty() || m_looseKey != other.m_looseKey)
        return false;
    const std::vector<std::string> names = namesIn(m_spelling.substr(m_mountPointLength));
    const std::vector<std::string> otherNames = namesIn(other.m_spelling.substr(other.m_mountPointLength));
    // Equal keys do not prove equal counts: a fullwidth slash inside a name folds to '/', so one
    // name can match two. The check also keeps otherNames[i] within bounds.
    if (names.size() != otherNames.size())
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!m_cases->sameName(m_device, names[i], otherNames[i]))
            return false;
    }
    return true;
}
