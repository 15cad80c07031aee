#pragma once

#include <string>
#include <sys/types.h>

// A file or folder that this run makes for what it writes, and holds. Its name is a prefix, the process
// id, "-" and a random part that nobody can guess; it is made only where no entry had that name, so that
// nothing planted there first (a link to elsewhere) is ever written through. It is locked (flock) from
// before any other run can take it for a leftover until the object lets it go: a run on another machine
// sharing the folder, to which the process id means nothing, leaves it alone (qvLeftoverFiles).
class qvLockedEntry {
public:
    qvLockedEntry() = default;
    ~qvLockedEntry();
    qvLockedEntry(qvLockedEntry&& other) noexcept;
    qvLockedEntry& operator=(qvLockedEntry&& other) noexcept;
    qvLockedEntry(const qvLockedEntry&) = delete;
    qvLockedEntry& operator=(const qvLockedEntry&) = delete;

    // A new empty file in folder, open for writing, with what the umask leaves of mode, its name ending in
    // suffix; false with errno set when none can be made.
    bool createFile(const std::string& folder, const char* prefix, mode_t mode = 0666,
                    const std::string& suffix = "");
    // A new folder in folder that only this user may enter.
    bool createFolder(const std::string& folder, const char* prefix);

    // Whether the path still names the file or folder this object made (device and inode), not another
    // one put in its place; errno tells why not.
    bool isInPlace() const;
    // Renames the entry over target while its path still names it, then lets it go: 0, or the errno value
    // of the step that failed (EEXIST or ENOENT when the path no longer names it). The entry is still held
    // when it was not renamed.
    int renameOver(const std::string& target);
    // Removes the entry, a folder with everything in it, when its path still names it; then lets it go and
    // answers as release() does.
    int remove();
    // Closes the descriptor, which ends the lock; the entry stays. 0, or the errno value of a failed close
    // (what the file system could not write).
    int release();

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // Empty once the entry is let go.
    const std::string& path() const { return m_path; }

    // Whether name in the folder open as folderFd (AT_FDCWD: a path), itself rather than what a link
    // reaches, is the file or folder open as fd; EEXIST in errno when another lies there.
    static bool namesDescriptor(int folderFd, const std::string& name, int fd);

private:
    // Makes entries under new names until one is made, locked and still in place; make returns its
    // descriptor or -1.
    template <typename Make>
    bool create(const std::string& folder, const char* prefix, const std::string& suffix, Make make);

    std::string m_path;
    int m_fd = -1;
};
