#include "FileSystem/qvStagedFiles.h"

#include "FileSystem/qvAtomicFileWriter.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"
#include "Utils/qvLogging.h"

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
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
    std::string target;
};

// "<device> <inode> <length of the target>\n<target>\n": any byte of a path survives.
std::string journalEntry(const struct stat& file, const std::string& target) {
    return std::to_string(file.st_dev) + " " + std::to_string(file.st_ino) + " " +
           std::to_string(target.size()) + "\n" + target + "\n";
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
        entry.target = text.substr(position, length);
        entries.push_back(entry);
        position += length + 1;
    }
    return true;
}

// Removes each file a stopped run's journal names where it is still the file that run put there.
void rollBack(const std::string& journal) {
    bool read = false;
    const std::string text = qvFileSystem::loadFile(journal, &read);
    std::vector<JournalEntry> entries;
    if (!read || !readJournal(text, entries))
        QV_LOG(QV_LOG_WARN, "Unreadable journal of a stopped run : " << journal);
    for (const JournalEntry& entry : entries) {
        struct stat file {};
        if (lstat(entry.target.c_str(), &file) == 0 && file.st_dev == entry.device &&
            file.st_ino == entry.inode && unlink(entry.target.c_str()) == 0) {
            QV_LOG(QV_LOG_INFO,
                   "Removed a file of a set a stopped run left half in place : " << entry.target);
        }
    }
    unlink(journal.c_str());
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
    for (size_t i = 0; i < m_files.size(); ++i) {
        const auto& [target, temporary] = m_files[i];
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            continue;
        const QvResult failure = writeError(target, errno);
        // Before the first rename the earlier set is still whole; unlink(2) never removes a folder.
        for (size_t j = 0; i > 0 && j < m_files.size(); ++j)
            ::unlink(m_files[j].first.c_str());
        discard();
        return failure;
    }
    m_files.clear();
    removeFolders();
    return QvResult::success();
}

QvResult qvStagedFiles::publishNew() {
    for (const auto& file : m_files) {
        struct stat existing {};
        if (lstat(file.first.c_str(), &existing) == 0) {
            const QvResult taken = writeError(file.first, EEXIST);
            discard();
            return taken;
        }
    }
    std::string journal;
    QvResult result = writeJournal(journal);
    for (size_t i = 0; !result.isError && i < m_files.size(); ++i) {
        result = qvFileSystem::moveFileWithoutReplacing(m_files[i].second, m_files[i].first);
        // The files put in place so far are this run's own.
        for (size_t j = 0; result.isError && j < i; ++j)
            ::unlink(m_files[j].first.c_str());
    }
    if (!journal.empty())
        ::unlink(journal.c_str());
    if (result.isError) {
        discard();
        return result;
    }
    m_files.clear();
    removeFolders();
    return result;
}

// One rename is whole or not done: only a set of several files needs a journal.
QvResult qvStagedFiles::writeJournal(std::string& journal) const {
    if (m_files.size() < 2)
        return QvResult::success();
    std::string text;
    for (const auto& [target, temporary] : m_files) {
        struct stat file {};
        if (lstat(temporary.c_str(), &file) != 0)
            return writeError(target, errno);
        text += journalEntry(file, target);
    }
    const std::string path = ownName(qvLeftoverFiles::folderOf(m_files.front().first), kJournalPrefix);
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
        for (const std::string& name : qvLeftoverFiles::findInFolder(folder, kJournalPrefix))
            rollBack(folder + "/" + name);
        for (const std::string& name : qvLeftoverFiles::findInFolder(folder, kFolderPrefix))
            removeFolderRecursif(folder + "/" + name, 0, true);
    }
}
