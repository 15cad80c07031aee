#pragma once

#include "String/qvUtf8String.h"

#include <functional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// Temporary files and folders that a killed run left behind. They are named prefix + the writing process's
// id + "-" + anything, and the run holds an exclusive lock (flock) on each for as long as it exists
// (qvLockedEntry). An entry is a leftover only when no process runs under its id on this machine and its
// lock can be taken now: a run on another machine or in another process namespace, writing into the same
// folder, holds its lock. An entry whose lock cannot be tried (it cannot be opened, or its file system
// takes no lock) is left alone and logged. A link, FIFO, socket or device under such a name, which no run
// makes, is a leftover by its process id alone, and goes as it is, never followed.
class qvLeftoverFiles {
public:
    // The temporary names of whole-file writes and of file copies.
    static constexpr const char* kWritePrefix = ".qvtmp-";
    static constexpr const char* kCopyPrefix = ".dmcopy-";

    // Which leftovers removeInFolder takes out: files only (a folder under such a name stays), or folders
    // too, with everything in them.
    enum class Entries { Files, FilesAndFolders };

    // A leftover, locked while it is handed to a caller: the folder's descriptor, its name there and a
    // descriptor of the entry itself (read and write where this user may), or -1 for one that takes no lock.
    struct Leftover {
        int folderFd;
        std::string name;
        int fd;
        bool folder;
    };
    using Visit = std::function<void(const Leftover&)>;

    // prefix + this process's id + "-": the start of every temporary name this process makes.
    static std::string ownPrefix(const char* prefix);
    // Takes the lock that marks the open file descriptor's temporary file as being written.
    static void lockWhileWriting(int fd);
    // Hands each leftover of the kind in folder to visit, its lock held until visit returns.
    static void visitInFolder(const qvUtf8String& folder, const char* prefix, const Visit& visit);
    // The names of the leftovers of the kind in folder (files or folders), for a caller that puts them
    // back rather than removing them.
    static std::vector<std::string> findInFolder(const qvUtf8String& folder, const char* prefix);
    // Removes the leftovers of the kind in folder; returns how many were removed.
    static size_t removeInFolder(const qvUtf8String& folder, const char* prefix,
                                 Entries entries = Entries::Files);
    // The same in the folder of each path (each folder once).
    static size_t removeBeside(const std::vector<qvUtf8String>& paths, const char* prefix,
                               Entries entries = Entries::Files);
    // The folder where the temporary siblings of path lie ("." for a bare name), and those of paths, each
    // folder once.
    static std::string folderOf(const std::string& path);
    static std::set<std::string> foldersOf(const std::vector<qvUtf8String>& paths);
    static bool isProcessRunning(pid_t pid);
};
