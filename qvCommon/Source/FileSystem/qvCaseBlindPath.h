#pragma once

#include <string>
#include <sys/types.h>

class qvCaseRule;

// A path on a file system that ignores letter case, compared as that file system compares names: two paths
// are one where they lie below one mount point and the file system takes each name of the one for the name
// in the same place of the other. The folders above the mount point are not compared that way.
class qvCaseBlindPath {
public:
    // None: it equals nothing.
    qvCaseBlindPath() = default;
    // spelling: where the path leads, every link followed (qvResolvedPath::text); device: the file system
    // that the file, or its deepest existing folder, lies on. cases must outlive the path.
    qvCaseBlindPath(std::string spelling, dev_t device, qvCaseRule& cases);

    const std::string& spelling() const { return m_spelling; }
    // The same for every two paths that may be one (qvCaseFolding::loose), empty for none: for maps of many
    // paths, whose equal keys sameAs then tells apart.
    const std::string& looseKey() const { return m_looseKey; }
    bool sameAs(const qvCaseBlindPath& other) const;

private:
    std::string m_spelling;
    // Where the part below the mount point begins.
    size_t m_mountPointLength = 0;
    dev_t m_device = 0;
    std::string m_looseKey;
    qvCaseRule* m_cases = nullptr;
};
