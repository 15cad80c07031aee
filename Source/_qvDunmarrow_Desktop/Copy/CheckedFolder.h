#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

// A destination folder of a copy plan as it was when the plan was checked: where its path led then, every
// link followed (a folder still missing counted from its deepest existing folder). Judged by where the path
// leads, not by the folder's device and inode, which FAT, exFAT, FUSE and overlay file systems and a volume
// mounted again change during a long run; those numbers only spare resolving every link of the path again
// while they stay the ones of a folder already found to lie there.
class CheckedFolder {
public:
    // The folder as written, and where it leads now.
    CheckedFolder(std::string folder, std::string leadsTo);

    // Whether the folder, as written, still leads where it led when it was checked.
    bool leadsWhereChecked();

private:
    // The folder's device and inode now; nothing when it does not exist.
    std::optional<std::pair<dev_t, ino_t>> numbers() const;

    std::string m_folder;
    std::string m_leadsTo;
    // The numbers of the folder last found where the path led when it was checked.
    std::optional<std::pair<dev_t, ino_t>> m_found;
};
