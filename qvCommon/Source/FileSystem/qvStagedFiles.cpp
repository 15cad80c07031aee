#include "FileSystem/qvStagedFiles.h"

#include "FileSystem/qvFileSync.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "Utils/qvLogging.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QvResult writeError(const std::string& target, int error) {
    return QvResult::error("Impossible to write " + target + " : " + std::strerror(error));
}

// What tells a file put in place from one made later under its name, maybe on the same inode: its size and
// modification time do not change with a rename or a link (its change time does), and its birth time,
// where the file system keeps one, is new with every new file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    uint32_t modifiedNanoseconds = 0;
    int hasBirth = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the folder's entry name, never through a link.
bool identityOf(int folderFd, const std::string& name, FileIdentity& identity) {
    struct statx file {};
    if (statx(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &file) != 0)
        return false;
    identity.device = makedev(file.stx_dev_major, file.stx_dev_minor);
    identity.inode = file.stx_ino;
    identity.size = static_cast<int64_t>(file.stx_size);
    identity.modifiedSeconds = file.stx_mtime.tv_sec;
    identity.modifiedNanoseconds = file.stx_mtime.tv_nsec;
    identity.hasBirth = (file.stx_mask & STATX_BTIME) != 0 ? 1 : 0;
    identity.bornSeconds = identity.hasBirth ? file.stx_btime.tv_sec : 0;
    identity.bornNanoseconds = identity.hasBirth ? file.stx_btime.tv_nsec : 0;
    return true;
}

struct JournalEntry {
    FileIdentity identity;
    // An entry of the journal's own folder.
    std::string name;
};

// "<device> <inode> <size> <modification seconds> <nanoseconds> <birth known: 0 or 1> <birth seconds>
// <nanoseconds> <length of the name>\n<name>\n": any byte of a name survives.
std::string journalEntry(const FileIdentity& file, const std::string& name) {
    char numbers[256];
    std::snprintf(numbers, sizeof numbers,
                  "%" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRIu32 " %d %" PRId64 " %" PRIu32
                  " %zu\n",
                  file.device, file.inode, file.size, file.modifiedSeconds, file.modifiedNanoseconds,
                  file.hasBirth, file.bornSeconds, file.bornNanoseconds, name.size());
    return numbers + name + "\n";
}

bool readJournal(const std::string& text, std::vector<JournalEntry>& entries) {
    size_t position = 0;
    while (position < text.size()) {
        const size_t end = text.find('\n', position);
        JournalEntry entry;
        FileIdentity& file = entry.identity;
        size_t length = 0;
        if (end == std::string::npos ||
            std::sscanf(
                text.substr(position, end - position).c_str(),
                "%" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %" SCNu32 " %d %" SCNd64 " %" SCNu32 " %zu",
                &file.device, &file.inode, &file.size, &file.modifiedSeconds, &file.modifiedNanoseconds,
                &file.hasBirth, &file.bornSeconds, &file.bornNanoseconds, &length) != 9) {
            return false;
        }
        position = end + 1;
        if (length >= text.size() - position || text[position + length] != '\n')
            return false;
        entry.name = text.substr(position, length);
        entries.push_back(entry);
        position += length + 1;
    }
    return true;
}

// A name of an entry of the folder itself, nothing through or above it.
bool isEntryName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string nameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool sameFolder(const std::string& a, const struct stat& b) {
    struct stat folder {};
    return stat(a.c_str(), &folder) == 0 && folder.st_dev == b.st_dev && folder.st_ino == b.st_ino;
}

// The whole content of the open file; false when it cannot be read.
bool readAll(int fd, std::string& text) {
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
}

// 0, or the errno value of the write that failed.
int writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Removes each entry of its own folder that a stopped run's journal names, where it is still the file that
// run put there; a name reaching outside the folder, or a file made since under a name, is left and logged.
void removeNamedFiles(const qvLeftoverFiles::Leftover& journal, const std::string& folder,
                      const std::string& text) {
    const std::string path = folder + "/" + journal.name;
    std::vector<JournalEntry> entries;
    if (!readJournal(text, entries))
        QV_LOG(QV_LOG_WARN, "Unreadable journal of a stopped run : " << path);
    for (const JournalEntry& entry : entries) {
        if (!isEntryName(entry.name)) {
            QV_LOG(QV_LOG_WARN, "Ignored a path outside its folder in the journal of a stopped run : "
                                    << path << " : " << entry.name);
            continue;
        }
        FileIdentity found;
        if (!identityOf(journal.folderFd, entry.name, found))
            continue;
        if (found == entry.identity && unlinkat(journal.folderFd, entry.name.c_str(), 0) == 0) {
            QV_LOG(QV_LOG_INFO, "Removed a file of a set a stopped run left half in place : " << folder << "/"
                                                                                              << entry.name);
        } else if (found != entry.identity) {
            QV_LOG(QV_LOG_WARN, "Left a file that is no longer the one a stopped run put in place : "
                                    << folder << "/" << entry.name);
        }
    }
}

// Rolls back what a stopped run's journal names, then removes the journal; a journal of another user is
// not trusted, and stays.
void rollBack(const qvLeftoverFiles::Leftover& journal, const std::string& folder) {
    const std::string path = folder + "/" + journal.name;
    struct stat owner {};
    if (journal.fd >= 0 && fstat(journal.fd, &owner) == 0 && owner.st_uid != geteuid()) {
        QV_LOG(QV_LOG_WARN, "Ignored the journal of another user : " << path);
        return;
    }
    std::string text;
    struct stat file {};
    if (journal.fd >= 0 && fstat(journal.fd, &file) == 0 && S_ISREG(file.st_mode) &&
        readAll(journal.fd, text))
        removeNamedFiles(journal, folder, text);
    else
        QV_LOG(QV_LOG_WARN, "Unreadable journal of a stopped run : " << path);
    unlinkat(journal.folderFd, journal.name.c_str(), 0);
}

// A staged entry that is still a regular file, opened without following a link; -1 with errno otherwise.
int openStaged(int folderFd, const std::string& name) {
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)))
        return fd;
    close(fd);
    errno = S_ISDIR(file.st_mode) ? EISDIR : EEXIST;
    return -1;
}

} // namespace

qvStagedFiles::~qvStagedFiles() {
    discard();
}

size_t qvStagedFiles::stagingFolderIn(const std::string& folder) {
    for (const auto& [made, index] : m_stagingFolders) {
        if (made == folder)
            return index;
    }
    qvLockedEntry staging;
    if (!staging.createFolder(folder, kFolderPrefix))
        return m_folders.size();
    m_folders.push_back(std::move(staging));
    m_stagingFolders.emplace_back(folder, m_folders.size() - 1);
    return m_folders.size() - 1;
}

qvUtf8String qvStagedFiles::stage(const qvUtf8String& target, const std::string& suffix) {
    const size_t folder = stagingFolderIn(qvLeftoverFiles::folderOf(target.Str()));
    if (folder == m_folders.size()) {
        if (!m_failure.isError)
            m_failure = writeError(target.Str(), errno);
        return qvUtf8String();
    }
    // A short name: the staged path is longer than the target's by the staging folder's name only.
    m_files.push_back({target.Str(), folder, std::to_string(m_files.size()) + suffix});
    return qvUtf8String(m_folders[folder].path() + "/" + m_files.back().name);
}

qvUtf8String qvStagedFiles::stageFolder(const qvUtf8String& folder) {
    qvLockedEntry staging;
    if (!staging.createFolder(folder.Str(), kFolderPrefix))
        return qvUtf8String();
    m_folders.push_back(std::move(staging));
    return qvUtf8String(m_folders.back().path());
}

void qvStagedFiles::adopt(const qvUtf8String& target, const qvUtf8String& temporary) {
    const std::string folder = qvLeftoverFiles::folderOf(temporary.Str());
    for (size_t i = 0; i < m_folders.size(); ++i) {
        if (m_folders[i].path() == folder) {
            m_files.push_back({target.Str(), i, nameOf(temporary.Str())});
            return;
        }
    }
    if (!m_failure.isError)
        m_failure = writeError(target.Str(), EXDEV);
}

QvResult qvStagedFiles::publish() {
    QvResult result = checkStaged();
    for (size_t i = 0; !result.isError && i < m_files.size(); ++i) {
        const Staged& file = m_files[i];
        if (renameat(m_folders[file.folder].fd(), file.name.c_str(), AT_FDCWD, file.target.c_str()) == 0)
            continue;
        result = writeError(file.target, errno);
        // Before the first rename the earlier set is still whole; unlink(2) never removes a folder.
        for (size_t j = 0; i > 0 && j < m_files.size(); ++j)
            ::unlink(m_files[j].target.c_str());
    }
    if (!result.isError)
        result = syncTargetFolders();
    return finish(result);
}

QvResult qvStagedFiles::publishNew() {
    for (const Staged& file : m_files) {
        struct stat existing {};
        if (lstat(file.target.c_str(), &existing) == 0)
            return finish(writeError(file.target, EEXIST));
    }
    QvResult result = checkStaged();
    qvLockedEntry journal;
    if (!result.isError)
        result = writeJournal(journal);
    for (size_t i = 0; !result.isError && i < m_files.size(); ++i) {
        const Staged& file = m_files[i];
        const int error =
            qvFileSystem::moveEntryWithoutReplacing(m_folders[file.folder].fd(), file.name, file.target);
        if (error != 0)
            result = writeError(file.target, error);
        // The files put in place so far are this run's own.
        for (size_t j = 0; result.isError && j < i; ++j)
            ::unlink(m_files[j].target.c_str());
    }
    // The whole set's names are on the disk before the journal that would take them out goes.
    if (!result.isError)
        result = syncTargetFolders();
    if (journal.isOpen()) {
        const std::string path = journal.path();
        journal.remove();
        // Should this sync fail, a crash could at worst let a later run take the whole set out: never half.
        qvFileSync::syncFolderOf(path);
    }
    return finish(result);
}

QvResult qvStagedFiles::finish(const QvResult& result) {
    discard();
    return result;
}

QvResult qvStagedFiles::checkStaged() const {
    if (m_failure.isError)
        return m_failure;
    for (const Staged& file : m_files) {
        const qvLockedEntry& folder = m_folders[file.folder];
        if (!folder.isInPlace())
            return writeError(file.target, errno);
        const int fd = openStaged(folder.fd(), file.name);
        if (fd < 0)
            return writeError(file.target, errno);
        const int error = qvFileSync::syncDescriptor(fd);
        close(fd);
        if (error != 0)
            return writeError(file.target, error);
    }
    return QvResult::success();
}

QvResult qvStagedFiles::syncTargetFolders() const {
    std::set<std::string> folders;
    for (const Staged& file : m_files) {
        const int error = folders.insert(qvLeftoverFiles::folderOf(file.target)).second
                              ? qvFileSync::syncFolderOf(file.target)
                              : 0;
        if (error != 0)
            return writeError(file.target, error);
    }
    return QvResult::success();
}

// One rename is whole or not done: only a set of several files needs a journal. It lies in the folder of
// the set, which it names by entry names and identities only, and is synced with its name before any file
// goes in place.
QvResult qvStagedFiles::writeJournal(qvLockedEntry& journal) const {
    if (m_files.size() < 2)
        return QvResult::success();
    const std::string& first = m_files.front().target;
    const std::string folder = qvLeftoverFiles::folderOf(first);
    struct stat folderState {};
    if (stat(folder.c_str(), &folderState) != 0)
        return writeError(first, errno);
    std::string text;
    for (const Staged& file : m_files) {
        if (!sameFolder(qvLeftoverFiles::folderOf(file.target), folderState))
            return QvResult::error("Impossible to write " + file.target + " : not in the folder of " + first);
        FileIdentity identity;
        if (!identityOf(m_folders[file.folder].fd(), file.name, identity))
            return writeError(file.target, errno);
        text += journalEntry(identity, nameOf(file.target));
    }
    const std::string named = folder + "/" + kJournalPrefix;
    if (!journal.createFile(folder, kJournalPrefix, 0600))
        return writeError(named, errno);
    int error = writeAll(journal.fd(), text);
    if (error == 0)
        error = qvFileSync::syncDescriptor(journal.fd());
    if (error == 0)
        error = qvFileSync::syncFolderOf(journal.path());
    return error == 0 ? QvResult::success() : writeError(journal.path(), error);
}

void qvStagedFiles::discard() {
    m_files.clear();
    for (qvLockedEntry& folder : m_folders)
        folder.remove();
    m_folders.clear();
    m_stagingFolders.clear();
    m_failure = QvResult::success();
}

void qvStagedFiles::removeLeftoversBeside(const std::vector<qvUtf8String>& paths) {
    for (const std::string& folder : qvLeftoverFiles::foldersOf(paths)) {
        qvLeftoverFiles::visitInFolder(
            folder, kJournalPrefix,
            [&folder](const qvLeftoverFiles::Leftover& journal) { rollBack(journal, folder); });
        qvLeftoverFiles::removeInFolder(folder, kFolderPrefix, qvLeftoverFiles::Entries::FilesAndFolders);
    }
}
