#pragma once

#include "FileSystem/qvCaseBlindFolders.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

// Which file systems take two names that differ only in letter case for one name (FAT and exFAT cards, most
// drives shared between computers), and which names each of them takes for one: its own comparison, not a
// fixed Unicode rule. Each is asked through a folder a run writes into, with a probe file made there under a
// name nobody can guess and looked up under another spelling: once whether it ignores case, then once for
// each pair of differing parts of names that may be one (qvCaseFolding). A file system that cannot be asked
// whether it ignores case (no probe can be made in its folders, so no copy lands there either) counts as
// telling case apart; a pair that it cannot be asked about counts as one name.
class qvCaseRule {
public:
    // Asks the file system of the folder's deepest existing part, unless it has answered already.
    void learnFrom(const std::string& folder);
    bool ignoresCase(dev_t device) const;

    // Whether the file system of device, which ignores case, takes the two names (one path component each)
    // for one.
    bool sameName(dev_t device, const std::string& name, const std::string& other);
    // Where a folder lies (qvCaseBlindFolders::of).
    const qvCaseBlindFolders::Folder& folder(const std::string& path) { return m_folders.of(path); }

private:
    std::unordered_set<std::string> m_asked;
    // Each file system asked, with the folder it answered through; empty where it tells case apart.
    std::unordered_map<dev_t, std::string> m_devices;
    // The answers by file system and differing parts, the parts in order.
    std::map<std::tuple<dev_t, std::string, std::string>, bool> m_sameNames;
    qvCaseBlindFolders m_folders;
};
