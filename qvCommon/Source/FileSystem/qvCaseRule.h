#pragma once

#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>

// Which file systems take two names that differ only in letter case for one name (FAT and exFAT cards, most
// drives shared between computers). Each is asked once, through a folder a run writes into: a probe file is
// made there under a name nobody can guess and looked up in upper case. A file system that cannot be asked
// (no probe can be made in its folders, so no copy lands there either) counts as telling case apart.
class qvCaseRule {
public:
    // Asks the file system of the folder's deepest existing part, unless it has answered already.
    void learnFrom(const std::string& folder);
    bool ignoresCase(dev_t device) const;

    // The name as such a file system compares it: in upper case (its bytes in ASCII upper case where they are
    // not valid UTF-8).
    static std::string folded(const std::string& name);

private:
    std::unordered_set<std::string> m_asked;
    std::unordered_map<dev_t, bool> m_devices;
};
