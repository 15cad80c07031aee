#include "FileSystem/qvStagedFiles.h"

#include "FileSystem/qvAtomicFileWriter.h"
#include "FileSystem/qvFileSync.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "Utils/qvLogging.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_stagedCounter{0};

// A new name of this process in folder.
std::string ownName(const std::string& folder, const char* prefix) {
    return folder + "/" + qvLeftoverFiles::ownPrefix(prefix) + std::to_string(g_stagedCounter++);
}

QvResult writeError(const std::string& target, int error) {
    return QvResult::error("Impossible to write " + target + " : " + std::strerror(error));
}

struct JournalEntry {
    uint64_t device = 0;
    uint64_t inode = 0;
    // An entry of the journal's own folder.
    std::string name;
};

// "<device> <inode> <length of the name>\n<name>\n": any byte of a name survives.
std::string journalEntry(const struct stat& file, const std::string& name) {
    return std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + " " +
           std::to_string(name.size()) + "\n" + name + "\n";
}

bool readJournal(const std::string& text, std::vector<JournalEntry>& entries) {
    size_t position = 0;
    while (position < text.size()) {
        const size_t end = text.find('\n', position);
        JournalEntry entry;
        size_t length = 0;
        if (end == std::string::npos || std::sscanf(text.c_str() + position, "%" SCNu64 " %" SCNu64 " %zu",
                                                    &entry.device, &entry.inode, &length) != 3) {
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

// The content of the folder's regular file name, never through a link.
bool loadEntry(int folderFd, const std::string& name, std::string& text) {
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat file {};
    bool read = fd >= 0 && fstat(fd, &file) == 0 && S_ISREG(file.st_mode);
    char buffer[4096];
    ssize_t n = 0;
    while (read && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno != EINTR)
            read = false;
        else if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0)
        close(fd);
    return read;
}

// Removes each entry of its own folder that a stopped run's journal names, where it is still the file that
// run put there; a name reaching outside the folder is ignored.
void rollBack(int folderFd, const std::string& folder, const std::string& name) {
    const std::string journal = folder + "/" + name;
    std::string text;
    std::vector<JournalEntry> entries;
    if (!loadEntry(folderFd, name, text) || !readJournal(text, entries))
        QV_LOG(QV_LOG_WARN, "Unreadable journal of a stopped run : " << journal);
    for (const JournalEntry& entry : entries) {
        if (!isEntryName(entry.name)) {
            QV_LOG(QV_LOG_WARN, "Ignored a path outside its folder in the journal of a stopped run : "
                                    << journal << " : " << entry.name);
            continue;
        }
        struct stat file {};
        if (fstatat(folderFd, entry.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
            file.st_dev == entry.device && file.st_ino == entry.inode &&
            unlinkat(folderFd, entry.name.c_str(), 0) == 0) {
            QV_LOG(QV_LOG_INFO, "Removed a file of a set a stopped run left half in place : " << folder << "/"
                                                                                              << entry.name);
        }
    }
    unlinkat(folderFd, name.c_str(), 0);
}

} // namespace

qvStagedFiles::~qvStagedFiles() {
    discard();
}

qvUtf8String qvStagedFiles::stage(const qvUtf8String& target, const std::string& suffix) {
    m_files.emplace_back(target.Str(), qvAtomicFileWriter::temporarySibling(target.Str()) + suffix);
    return qvUtf8String(m_files.back().second);
}

qvUtf8String qvStagedFiles::stageFolder(const qvUtf8String& folder) {
    const std::string staging = ownName(folder.Str(), kFolderPrefix);
    if (mkdir(staging.c_str(), 0700) != 0)
        return qvUtf8String();
    m_folders.push_back(staging);
    return qvUtf8String(staging);
}

void qvStagedFiles::adopt(const qvUtf8String& target, const qvUtf8String& temporary) {
    m_files.emplace_back(target.Str(), temporary.Str());
}

QvResult qvStagedFiles::publish() {
    QvResult result = syncStaged();
    for (size_t i = 0; !result.isError && i < m_files.size(); ++i) {
        const auto& [target, temporary] = m_files[i];
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            continue;
        result = writeError(target, errno);
        // Before the first rename the earlier set is still whole; unlink(2) never removes a folder.
        for (size_t j = 0; i > 0 && j < m_files.size(); ++j)
            ::unlink(m_files[j].first.c_str());
    }
    if (!result.isError)
        result = syncTargetFolders();
    return finish(result);
}

QvResult qvStagedFiles::publishNew() {
    for (const auto& file : m_files) {
        struct stat existing {};
        if (lstat(file.first.c_str(), &existing) == 0)
            return finish(writeError(file.first, EEXIST));
    }
    QvResult result = syncStaged();
    std::string journal;
    if (!result.isError)
        result = writeJournal(journal);
    for (size_t i = 0; !result.isError && i < m_files.size(); ++i) {
        result = qvFileSystem::moveFileWithoutReplacing(m_files[i].second, m_files[i].first);
        // The files put in place so far are this run's own.
        for (size_t j = 0; result.isError && j < i; ++j)
            ::unlink(m_files[j].first.c_str());
    }
    // The whole set's names are on the disk before the journal that would take them out goes.
    if (!result.isError)
        result = syncTargetFolders();
    if (!journal.empty()) {
        ::unlink(journal.c_str());
        // Should this sync fail, a crash could at worst let a later run take the whole set out: never half.
        qvFileSync::syncFolderOf(journal);
    }
    return finish(result);
}

QvResult qvStagedFiles::finish(const QvResult& result) {
    if (result.isError) {
        discard();
        return result;
    }
    m_files.clear();
    removeFolders();
    return result;
}

QvResult qvStagedFiles::syncStaged() const {
    for (const auto& [target, temporary] : m_files) {
        const int error = qvFileSync::syncFile(temporary);
        if (error != 0)
            return writeError(target, error);
    }
    return QvResult::success();
}

QvResult qvStagedFiles::syncTargetFolders() const {
    std::set<std::string> folders;
    for (const auto& [target, temporary] : m_files) {
        const int error =
            folders.insert(qvLeftoverFiles::folderOf(target)).second ? qvFileSync::syncFolderOf(target) : 0;
        if (error != 0)
            return writeError(target, error);
    }
    return QvResult::success();
}

// One rename is whole or not done: only a set of several files needs a journal. It lies in the folder of
// the set, which it names by entry names and identities only.
QvResult qvStagedFiles::writeJournal(std::string& journal) const {
    if (m_files.size() < 2)
        return QvResult::success();
    const std::string& first = m_files.front().first;
    const std::string folder = qvLeftoverFiles::folderOf(first);
    struct stat folderState {};
    if (stat(folder.c_str(), &folderState) != 0)
        return writeError(first, errno);
    std::string text;
    for (const auto& [target, temporary] : m_files) {
        if (!sameFolder(qvLeftoverFiles::folderOf(target), folderState))
            return QvResult::error("Impossible to write " + target + " : not in the folder of " + first);
        struct stat file {};
        if (lstat(temporary.c_str(), &file) != 0)
            return writeError(target, errno);
        text += journalEntry(file, nameOf(target));
    }
    const std::string path = ownName(folder, kJournalPrefix);
    const QvResult stored = qvFileSystem::storeFile(path, text);
    if (stored.isError)
        return QvResult::error("Impossible to write " + path + " : " + stored.messageText());
    journal = path;
    return stored;
}

void qvStagedFiles::discard() {
    for (const auto& file : m_files)
        ::unlink(file.second.c_str());
    m_files.clear();
    removeFolders();
}

void qvStagedFiles::removeFolders() {
    for (const std::string& folder : m_folders)
        removeFolderRecursif(folder, 0, true);
    m_folders.clear();
}

void qvStagedFiles::removeLeftoversBeside(const std::vector<qvUtf8String>& paths) {
    for (const std::string& folder : qvLeftoverFiles::foldersOf(paths)) {
        const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0)
            continue;
        for (const std::string& name : qvLeftoverFiles::findInFolder(folder, kJournalPrefix))
            rollBack(folderFd, folder, name);
        close(folderFd);
        for (const std::string& name : qvLeftoverFiles::findInFolder(folder, kFolderPrefix))
            removeFolderRecursif(folder + "/" + name, 0, true);
    }
}
