#pragma once

#include "String/qvUtf8String.h"

#include <string>

// Which file a path names: the device and inode of an existing file (so that another spelling, a hard
// link or a symbolic link to it is the same file); for a file still to be written, the device and inode
// of its deepest existing folder as the kernel resolves it (links followed before "..", bind mounts
// seen through), then the rest of the path. An empty path names no file and equals nothing.
class qvFileIdentity {
public:
    // Whether a symbolic link that the path itself names is followed to its file, or stands for itself (the
    // entry that a rename over the path would replace).
    enum class LastLink { Follow, Entry };

    explicit qvFileIdentity(const qvUtf8String& path, LastLink last = LastLink::Follow);

    bool sameFileAs(const qvFileIdentity& other) const { return !m_key.empty() && m_key == other.m_key; }
    // Equal for the same file, empty for an empty path; for maps of many paths.
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
};
