#include "Platform/qvFileCopier.h"

#include "FileSystem/qvFileSync.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "FileSystem/qvLockedEntry.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using Status = qvFileCopier::Status;
using StatusCallback = qvFileCopier::StatusCallback;

constexpr int kMaxTempNameAttempts = 100;

bool quits(const StatusCallback& callback, int what, int stage, int64_t copied, int error = 0) {
    Status status;
    status.what = what;
    status.stage = stage;
    status.copied = copied;
    status.error = error;
    return callback && callback(status) == qvFileCopier::kReplyQuit;
}

// The destination names the source's own entry (a hard link, or the same path).
bool isSameEntry(const struct stat& source, const std::string& to) {
    struct stat target;
    return lstat(to.c_str(), &target) == 0 && target.st_dev == source.st_dev &&
           target.st_ino == source.st_ino;
}

std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string randomTempName(const std::string& to) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(generator()));
    return parentFolder(to) + "/" + qvLeftoverFiles::ownPrefix(qvLeftoverFiles::kCopyPrefix) + suffix;
}

// Errors of copy_file_range(2) that only mean "not between these two files": copy through a buffer then.
bool kernelCopyUnsupported(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP;
}

ssize_t writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t copyChunkThroughBuffer(int src, int dst, std::vector<char>& buffer) {
    buffer.resize(qvFileCopier::kChunkSize);
    ssize_t n;
    do {
        n = read(src, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    return n <= 0 ? n : writeAll(dst, buffer.data(), static_cast<size_t>(n));
}

ssize_t copyChunkInKernel(int src, int dst) {
    ssize_t n;
    do {
        n = copy_file_range(src, nullptr, dst, nullptr, qvFileCopier::kChunkSize, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

// One chunk: the bytes copied, 0 at the end of the source, -1 with errno on failure.
// Some file systems answer copy_file_range with 0 although data is left: the buffer copy decides then.
ssize_t copyChunk(int src, int dst, bool& inKernel, bool nothingCopiedYet, int64_t expectedSize,
                  std::vector<char>& buffer) {
    if (inKernel) {
        const ssize_t n = copyChunkInKernel(src, dst);
        const bool suspiciousEnd = n == 0 && nothingCopiedYet && expectedSize > 0;
        if ((n >= 0 && !suspiciousEnd) || (n < 0 && !kernelCopyUnsupported(errno))) {
            return n;
        }
        inKernel = false;
    }
    return copyChunkThroughBuffer(src, dst, buffer);
}

// Reports after every chunk, and once for an empty file, so that every file ends with a report.
int copyData(int src, int dst, int64_t expectedSize, const StatusCallback& callback, int64_t& copied) {
    // Read once from start to end: a larger read-ahead helps, as it does for cp(1).
    posix_fadvise(src, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer;
    bool inKernel = true;
    bool reported = false;
    for (;;) {
        const ssize_t n = copyChunk(src, dst, inKernel, copied == 0, expectedSize, buffer);
        if (n < 0) {
            const int error = errno;
            quits(callback, qvFileCopier::kWhatData, qvFileCopier::kStageError, copied, error);
            return error;
        }
        if (n == 0) {
            break;
        }
        copied += n;
        reported = true;
        if (quits(callback, qvFileCopier::kWhatData, qvFileCopier::kStageProgress, copied)) {
            return ECANCELED;
        }
    }
    if (!reported && quits(callback, qvFileCopier::kWhatData, qvFileCopier::kStageProgress, copied)) {
        return ECANCELED;
    }
    return 0;
}

// Calls fill(buffer, size) until the buffer was large enough; the bytes are in out.
template <typename Fill>
int readSized(std::vector<char>& out, Fill fill) {
    for (;;) {
        const ssize_t size = fill(nullptr, 0);
        if (size < 0) {
            return errno;
        }
        out.resize(static_cast<size_t>(size));
        const ssize_t got = fill(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<size_t>(got));
            return 0;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
}

int copyOneXattr(int src, int dst, const char* name) {
    std::vector<char> value;
    const int error =
        readSized(value, [&](char* data, size_t size) { return fgetxattr(src, name, data, size); });
    if (error != 0) {
        return error;
    }
    return fsetxattr(dst, name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

// An attribute that cannot be copied is reported and skipped unless the callback quits.
int copyXattrs(int src, int dst, const StatusCallback& callback) {
    std::vector<char> names;
    const int listError =
        readSized(names, [&](char* data, size_t size) { return flistxattr(src, data, size); });
    if (listError == ENOTSUP) {
        return 0;
    }
    if (listError != 0) {
        return quits(callback, qvFileCopier::kWhatXattr, qvFileCopier::kStageError, 0, listError) ? ECANCELED
                                                                                                  : 0;
    }
    for (size_t pos = 0; pos < names.size();) {
        const char* name = names.data() + pos;
        const size_t length = std::char_traits<char>::length(name);
        pos += length + 1;
        if (length == 0) {
            continue;
        }
        if (quits(callback, qvFileCopier::kWhatXattr, qvFileCopier::kStageStart, 0)) {
            return ECANCELED;
        }
        const int error = copyOneXattr(src, dst, name);
        const int stage = error == 0 ? qvFileCopier::kStageFinish : qvFileCopier::kStageError;
        if (quits(callback, qvFileCopier::kWhatXattr, stage, 0, error)) {
            return ECANCELED;
        }
    }
    return 0;
}

// Only a privileged process may give a file away; the group alone is then kept when the caller may.
// Neither failure fails the copy: the file keeps the caller's ownership.
bool copyOwner(int dst, const struct stat& st) {
    return fchown(dst, st.st_uid, st.st_gid) == 0 || fchown(dst, static_cast<uid_t>(-1), st.st_gid) == 0;
}

bool copyLinkOwner(const std::string& path, const struct stat& st) {
    return lchown(path.c_str(), st.st_uid, st.st_gid) == 0 ||
           lchown(path.c_str(), static_cast<uid_t>(-1), st.st_gid) == 0;
}

// The owner goes first: changing it clears the set-id bits that the mode then restores.
int copyStat(int dst, const struct stat& st) {
    copyOwner(dst, st);
    if (fchmod(dst, st.st_mode & 07777) != 0) {
        return errno;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return futimens(dst, times) == 0 ? 0 : errno;
}

// A source cut, grown or rewritten while it was read gives a copy that is not the file as it was.
bool sourceChanged(int src, const struct stat& before, int64_t copied) {
    struct stat after;
    return copied != before.st_size || fstat(src, &after) != 0 || after.st_size != before.st_size ||
           after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
}

int fillTarget(int src, int dst, const struct stat& st, const StatusCallback& callback) {
    int64_t copied = 0;
    int error = copyData(src, dst, st.st_size, callback, copied);
    if (error == 0 && sourceChanged(src, st, copied)) {
        error = qvFileCopier::kSourceChanged;
    }
    if (error == 0) {
        error = copyXattrs(src, dst, callback);
    }
    return error == 0 ? copyStat(dst, st) : error;
}

// Renames the complete temporary copy over to, while its name is still the copy written, and syncs its
// folder, unless an earlier step failed (error); a copy that does not go in place is removed, and what lies
// under its name then, when that is no longer the copy, stays.
int publishCopy(qvLockedEntry& temp, const std::string& to, int error) {
    if (error == 0) {
        error = temp.renameOver(to);
    }
    if (error != 0) {
        temp.remove();
        return error;
    }
    return qvFileSync::syncFolderOf(to);
}

// The same for a link, which takes no lock.
int publish(const std::string& temp, const std::string& to, int error) {
    if (error == 0 && rename(temp.c_str(), to.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temp.c_str());
        return error;
    }
    return qvFileSync::syncFolderOf(to);
}

int copyOpenFile(int src, const std::string& to, const StatusCallback& callback) {
    struct stat st;
    if (fstat(src, &st) != 0) {
        return errno;
    }
    if (!S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    }
    if (isSameEntry(st, to)) {
        return EINVAL;
    }
    if (qvFileSystem::isExistingSpecialFile(to)) {
        return EEXIST;
    }
    // The partial copy is built under a hidden name beside the destination, so that rename(2) can put it in
    // place at once and a failure never leaves a cut file under the destination's name. Only its owner may
    // read it until its mode is the source's.
    qvLockedEntry temp;
    if (!temp.createFile(parentFolder(to), qvLeftoverFiles::kCopyPrefix, 0600)) {
        return errno;
    }
    int error = fillTarget(src, temp.fd(), st, callback);
    // Once, for the whole copy: its data reaches the disk before the name that publishes it.
    if (error == 0) {
        error = qvFileSync::syncDescriptor(temp.fd());
    }
    return publishCopy(temp, to, error);
}

int readLinkTarget(const std::string& from, const struct stat& st, std::string& target) {
    std::vector<char> buffer(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        const ssize_t n = readlink(from.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return errno;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int createTempLink(const std::string& target, const std::string& to, std::string& temp) {
    for (int attempt = 0; attempt < kMaxTempNameAttempts; ++attempt) {
        temp = randomTempName(to);
        if (symlink(target.c_str(), temp.c_str()) == 0) {
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int copyLinkStat(const std::string& path, const struct stat& st) {
    copyLinkOwner(path, st);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// The link itself is recreated with its own target text; what it points to is never opened.
int copyLink(const std::string& from, const std::string& to) {
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) {
        return errno;
    }
    if (!S_ISLNK(st.st_mode)) {
        return ELOOP;
    }
    if (isSameEntry(st, to)) {
        return EINVAL;
    }
    if (qvFileSystem::isExistingSpecialFile(to)) {
        return EEXIST;
    }
    std::string target;
    std::string temp;
    int error = readLinkTarget(from, st, target);
    if (error == 0) {
        error = createTempLink(target, to, temp);
    }
    if (error != 0) {
        return error;
    }
    // A link's text is no data of a file of its own: its folder's sync takes it to the disk.
    return publish(temp, to, copyLinkStat(temp, st));
}

} // namespace

int qvFileCopier::copy(const std::string& from, const std::string& to, const StatusCallback& callback) {
    const int src = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (src < 0) {
        return errno == ELOOP ? copyLink(from, to) : errno;
    }
    const int error = copyOpenFile(src, to, callback);
    close(src);
    return error;
}
