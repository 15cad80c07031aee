#pragma once

#include <sys/stat.h>

// A file at one moment: its kind, identity, size and modification time. Two states of one path that
// differ tell that the file was replaced, cut, grown or touched in between.
class FileState {
public:
    FileState() = default;
    // The state of the file at path, links followed; none when it cannot be examined.
    explicit FileState(const char* path);

    bool exists() const { return m_exists; }
    bool isRegularFile() const { return m_exists && S_ISREG(m_stat.st_mode); }
    // A device, FIFO or socket.
    bool isSpecialFile() const { return m_exists && !S_ISREG(m_stat.st_mode) && !S_ISDIR(m_stat.st_mode); }
    // The same file with the same size and modification time.
    bool operator==(const FileState& other) const;
    bool operator!=(const FileState& other) const { return !(*this == other); }

private:
    bool m_exists = false;
    struct stat m_stat {};
};
