#pragma once

#include <string>

// Makes what was written reach the disk: a file's data before the rename that publishes it, and its
// folder after, so that a crash never leaves a published name on data that did not survive.
class qvFileSync {
public:
    // Syncs an open file; 0 or the errno value. A file that takes no sync (EINVAL) counts as synced.
    static int syncDescriptor(int fd);
    // Syncs the regular file at path, opened without following a link; 0 or the errno value.
    static int syncFile(const std::string& path);
    // Syncs the folder that holds path, so that the entries renamed or removed there last; 0 (also for a
    // folder this process may write but not read) or the errno value.
    static int syncFolderOf(const std::string& path);
};
