#pragma once

#include "String/qvUtf8String.h"

#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// Temporary files that a killed run left behind. They are named prefix + the writing process's id +
// "-" + anything, and the writer holds a lock on them while it writes (lockWhileWriting), so a leftover
// is recognised by a process id that no longer runs and a lock that nobody holds.
class qvLeftoverFiles {
public:
    // The temporary names of whole-file writes and of file copies.
    static constexpr const char* kWritePrefix = ".qvtmp-";
    static constexpr const char* kCopyPrefix = ".dmcopy-";

    // prefix + this process's id + "-": the start of every temporary name this process makes.
    static std::string ownPrefix(const char* prefix);
    // Takes the lock that marks the open file descriptor's temporary file as being written.
    static void lockWhileWriting(int fd);
    // The names of the leftovers of the kind in folder (files or folders), for a caller that puts them
    // back rather than removing them.
    static std::vector<std::string> findInFolder(const qvUtf8String& folder, const char* prefix);
    // Removes the leftovers of the kind in folder; returns how many were removed.
    static size_t removeInFolder(const qvUtf8String& folder, const char* prefix);
    // The same in the folder of each path (each folder once).
    static size_t removeBeside(const std::vector<qvUtf8String>& paths, const char* prefix);
    // The folder where the temporary siblings of path lie ("." for a bare name), and those of paths, each
    // folder once.
    static std::string folderOf(const std::string& path);
    static std::set<std::string> foldersOf(const std::vector<qvUtf8String>& paths);
    static bool isProcessRunning(pid_t pid);
};
