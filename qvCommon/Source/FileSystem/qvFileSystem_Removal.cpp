/*
 * Removes files, links and whole folder trees. cleanFolder checks its argument and hands over to
 * removeFolderRecursif, which opens the top folder and lets removeEntries, removeEntry and
 * removeSubFolder call one another down the tree, deleting the content of a folder before the
 * folder itself. The path strings passed along the walk serve error messages only; the removals go
 * through the parent's descriptor and a bare name. The first error ends the walk, and what was
 * removed before it stays removed.
 */
#include "FileSystem/qvFileSystem.h"

#include "FileSystem/qvUtf8Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The walk works on folder descriptors (openat, fstatat, unlinkat), so an entry that is a symbolic
// link is removed as a link and never entered, even if it is swapped in while the walk runs.
namespace {

// With the top folder at depth 0, subfolders at depths 1 to 50 are entered and one at 51 is
// refused, even if empty. Each level keeps a descriptor open, so this also bounds how many are
// open at once.
constexpr int kMaxRemovalDepth = 51;

// Owns one descriptor and closes it on every way out of a scope. Copying is disabled because two
// owners would close the same number twice; a negative value means that the open failed and
// nothing is closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string systemText(int error) {
    char buffer[256] = {};
    // This is the form of strerror_r that returns the text, which need not lie in buffer, so the
    // return value is used and not buffer.
    return strerror_r(error, buffer, sizeof(buffer));
}

QvResult maxDepthReached() {
    return QvResult::error("removeFolderRecursif - Max Depth Reached");
}

QvResult fileNotRemoved(const std::string& path) {
    return QvResult::error("Impossible to remove file " + path);
}

QvResult folderNotRemoved(const std::string& path, int error) {
    return QvResult::error("Impossible to remove Directory at : " + path + " : " + systemText(error));
}

// Names of the folder's entries, "." and ".." skipped; empty when it cannot be listed.
std::vector<std::string> entryNames(int folderFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor under the stream, while the caller still needs folderFd
    // to remove the entries. The duplicate is the one given up.
    const int listFd = dup(folderFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (dir == nullptr) {
        // fdopendir takes over the descriptor only when it succeeds, so after a failure it is
        // closed here.
        if (listFd >= 0) {
            close(listFd);
        }
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

// Compares device and inode, which recognises the root under another spelling such as "/tmp/..",
// where a test of the text would not.
bool isRootFolder(int folderFd) {
    struct stat folder {};
    struct stat root {};
    return fstat(folderFd, &folder) == 0 && stat("/", &root) == 0 && folder.st_dev == root.st_dev &&
           folder.st_ino == root.st_ino;
}

// Declared ahead because the walk is recursive: removeEntries reaches removeSubFolder through
// removeEntry, and removeSubFolder calls removeEntries again.
QvResult removeEntries(int folderFd, const std::string& prefix, int depth);

QvResult removeSubFolder(int parentFd, const std::string& name, const std::string& path, int depth) {
    if (depth >= kMaxRemovalDepth) {
        return maxDepthReached();
    }
    Descriptor folder(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A folder that cannot be opened is not yet an error: unlinkat below still removes it if it is
    // empty, and otherwise supplies the reason.
    if (folder.get() >= 0) {
        QvResult content = removeEntries(folder.get(), path + "/", depth);
        if (content.isError) {
            return content;
        }
    }
    if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) {
        return folderNotRemoved(path, errno);
    }
    return QvResult::success();
}

QvResult removeEntry(int folderFd, const std::string& name, const std::string& path, int depth) {
    struct stat st {};
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished since the listing is already in the wanted state, so ENOENT
        // counts as success here and at the unlinkat below.
        return errno == ENOENT ? QvResult::success() : fileNotRemoved(path);
    }
    if (S_ISDIR(st.st_mode)) {
        return removeSubFolder(folderFd, name, path, depth + 1);
    }
    if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) {
        return fileNotRemoved(path);
    }
    return QvResult::success();
}

QvResult removeEntries(int folderFd, const std::string& prefix, int depth) {
    // The names are all collected before the first removal, so the folder is not changed while it
    // is being read.
    for (const std::string& name : entryNames(folderFd)) {
        QvResult removed = removeEntry(folderFd, name, prefix + name, depth);
        if (removed.isError) {
            return removed;
        }
    }
    return QvResult::success();
}

bool isEmptyOrRootText(const std::string& text) {
    // True for "" and "///", false for "/a".
    return text.find_first_not_of('/') == std::string::npos;
}

// The path of the entry itself: a trailing '/' would have the kernel follow a link there.
std::string entryPath(const std::string& text) {
    // "/a/b//" becomes "/a/b". Slashes alone give an empty string, as npos + 1 is 0.
    return text.substr(0, text.find_last_not_of('/') + 1);
}

bool isLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

QvResult qvFileSystem::removeFileIfExists(const qvUtf8String& path) {
    // lstat, so that a dangling link counts as an entry to remove.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return QvResult::success();
    }
    // remove() deletes an empty folder as well as a file or a link.
    if (remove(path.c_str()) != 0) {
        return fileNotRemoved(path.Str());
    }
    return QvResult::success();
}

// Works on an empty folder only. A folder with entries, a link and a missing path all make rmdir
// fail and come back as errors.
QvResult qvFileSystem::removeFolderIfExists(const qvUtf8String& path) {
    if (rmdir(path.c_str()) != 0) {
        return folderNotRemoved(path.Str(), errno);
    }
    return QvResult::success();
}

QvResult qvFileSystem::cleanFolder(const qvUtf8String& folder) {
    struct stat st {};
    if (lstat(entryPath(folder.Str()).c_str(), &st) != 0) {
        return QvResult::success();
    }
    // A link is let through because removeFolderRecursif deals with it: the link itself is
    // removed, even though the last argument asks to keep the folder.
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        return QvResult::error("cleanFolder - FolderPath input is not a folder");
    }
    return removeFolderRecursif(folder, 0, false);
}

QvResult removeFolderRecursif(const qvUtf8String& folder, int depth, bool removeFolderItself) {
    if (depth >= kMaxRemovalDepth) {
        return maxDepthReached();
    }
    // removeEntries appends each name directly to this text, so it has to end in a separator.
    const std::string prefix =
        qvUtf8Path(folder, qvUtf8Path::FlagNativeStyle | qvUtf8Path::FlagAddBackslash).Str().c_str();
    if (isEmptyOrRootText(prefix)) {
        return QvResult::error("removeFolderRecursif - Refused to remove the root folder : " + folder.Str());
    }
    // The folder named is never followed either: a link in its place goes as a link, whatever it points to.
    const std::string path = entryPath(prefix);
    Descriptor top(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (top.get() < 0 && isLink(path)) {
        return qvFileSystem::removeFileIfExists(path);
    }
    // The identity check needs the open descriptor and must come before removeEntries, which
    // starts deleting at once.
    if (top.get() >= 0) {
        if (isRootFolder(top.get())) {
            return QvResult::error("removeFolderRecursif - Refused to remove the root folder : " +
                                   folder.Str());
        }
        QvResult content = removeEntries(top.get(), prefix, depth);
        if (content.isError) {
            return content;
        }
    }
    return removeFolderItself ? qvFileSystem::removeFolderIfExists(folder) : QvResult::success();
}
