#pragma once

#include "FileSystem/qvCaseBlindPath.h"
#include "String/qvUtf8String.h"

#include <string>

class qvCaseRule;

// Which file a path names: the device and inode of an existing file (so that another spelling, a hard
// link or a symbolic link to it is the same file); for a file still to be written, the device and inode
// of its deepest existing folder as the kernel resolves it (links followed before "..", bind mounts
// seen through), then the rest of the path. On a file system that ignores letter case, a path is also
// known by where it leads, compared as that file system compares names (qvCaseBlindPath): two names that
// it takes for one are one file there, whether or not it exists (a FUSE file system may give each spelling
// an inode of its own). An empty path names no file and equals nothing.
class qvFileIdentity {
public:
    // Whether a symbolic link that the path itself names is followed to its file, or stands for itself (the
    // entry that a rename over the path would replace).
    enum class LastLink { Follow, Entry };

    // cases, when given, tells which file systems ignore letter case and how they compare names; it must
    // outlive the identity.
    explicit qvFileIdentity(const qvUtf8String& path, LastLink last = LastLink::Follow,
                            qvCaseRule* cases = nullptr);

    bool sameFileAs(const qvFileIdentity& other) const;
    // The same file under the same letters: the same device and inode, and where case is ignored the same
    // spelling, so that the file system itself tells the two paths for one.
    bool sameFileSpelledAs(const qvFileIdentity& other) const;
    // Equal for the same file (by its device and inode), empty for an empty path; for maps of many paths.
    const std::string& key() const { return m_key; }
    // Equal for every two paths that may be one file on a file system that ignores letter case, however
    // their letters are written (sameFileAs tells); empty elsewhere.
    const std::string& caseBlindKey() const { return m_caseBlind.looseKey(); }

private:
    std::string m_key;
    // Only where case is ignored.
    qvCaseBlindPath m_caseBlind;
};
