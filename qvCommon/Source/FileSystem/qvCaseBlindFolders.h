#pragma once

#include <string>
#include <sys/types.h>
#include <unordered_map>

// Where folders lie, for comparing names as a file system that ignores letter case compares them: only the
// part of a path on that file system, below the folder where it is mounted, is compared that way. Each
// folder is looked at once for all the paths below it.
class qvCaseBlindFolders {
public:
    struct Folder {
        // The file system it lies on; a folder still to be made lies on that of the folder above it.
        dev_t device = 0;
        // Where the part of its path on that file system begins: the length of the mount point's path.
        size_t mountPointLength = 0;
        // The mount point by its device and inode, then each name below it as qvCaseFolding::loose gives it:
        // the same for two folders that the file system may take for one.
        std::string looseKey;
    };

    // The folder of a path that every link was followed in (qvResolvedPath::text), as it is now.
    const Folder& of(const std::string& folder);

private:
    Folder below(const Folder& above, const std::string& folder) const;

    std::unordered_map<std::string, Folder> m_folders;
};
