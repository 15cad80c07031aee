#include "Special_Codecs/SidecarParking.h"

#include "FileSystem/qvFileIdentity.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvFolderObstacle.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QvLogSite kLeftoverLog(__FILE__, "restoreLeftoversBeside");

qvUtf8String parkedName(const qvUtf8String& sidecar) {
    return qvFileSystem::getParentFolder(sidecar) + "/" +
           qvLeftoverFiles::ownPrefix(SidecarParking::kPrefix) +
           qvFileSystem::getFilenameFromPath(sidecar, true).Str();
}

// Whether the parked name of a file of folder is not longer than the folder's file system allows.
bool nameFits(const qvUtf8String& folder, const qvUtf8String& parked) {
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return qvFileSystem::getFilenameFromPath(parked, true).Size() <=
           static_cast<size_t>(limit > 0 ? limit : NAME_MAX);
}

// Why a parked file could not be moved back to its name: the name taken, or what stands in the way in
// its folder.
std::string whyNotBack(const qvUtf8String& sidecar, const QvResult& moved) {
    struct stat taken {};
    if (lstat(sidecar.c_str(), &taken) == 0)
        return std::strerror(EEXIST);
    const std::string obstacle = qvFolderObstacle::of(qvFileSystem::getParentFolder(sidecar));
    return obstacle.empty() ? moved.messageText() : obstacle;
}

// Waits for an exclusive lock on fd: zero, or the reason it cannot be taken.
int lockExclusively(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

void report(const QvLogSite& log, const std::string& text) {
    log.log(QV_LOG_ERR, text);
    std::cerr << text << "\n" << std::flush;
}

// Two names of one file, links not followed.
bool sameEntry(const qvUtf8String& first, const qvUtf8String& second) {
    struct stat a {};
    struct stat b {};
    return lstat(first.c_str(), &a) == 0 && lstat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A parked name holds the id of the run that parked it, then "-" and the sidecar's own name; empty for
// another name.
std::string originalName(const std::string& name) {
    const std::string prefix = SidecarParking::kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    const size_t dash = name.find('-', prefix.size());
    return dash == std::string::npos ? std::string() : name.substr(dash + 1);
}

void restoreLeftover(const std::string& folder, const std::string& name) {
    const std::string original = originalName(name);
    if (original.empty())
        return;
    const qvUtf8String parked = folder + "/" + name;
    const qvUtf8String sidecar = folder + "/" + original;
    // A run killed between the link and the unlink of a move without replacing left the file under both
    // names: the sidecar is in place, only the parked name goes.
    if (sameEntry(parked, sidecar) && unlink(parked.c_str()) == 0) {
        kLeftoverLog.log(QV_LOG_WARN, "File left parked by an interrupted run was also in place : removed ",
                         parked);
        return;
    }
    const QvResult moved = qvFileSystem::moveFileWithoutReplacing(parked, sidecar);
    if (moved.isError) {
        report(kLeftoverLog, "File left parked by an interrupted run cannot go back : From " + parked.Str() +
                                 " to " + sidecar.Str() + " - " + moved.messageText());
        return;
    }
    kLeftoverLog.log(QV_LOG_WARN, "File left parked by an interrupted run : moved back from ", parked, " to ",
                     sidecar);
}

} // namespace

SidecarParking::SidecarParking(const char* kind, const char* format, const qvUtf8String& sidecar,
                               const QvLogSite& log)
    : m_kind(kind), m_format(format), m_sidecar(sidecar), m_parked(parkedName(sidecar)), m_log(log) {}

SidecarParking::~SidecarParking() {
    if (m_lock >= 0)
        close(m_lock);
    if (m_folderLock >= 0)
        close(m_folderLock);
    if (m_clipLock >= 0)
        close(m_clipLock);
}

// The folder first, then the clip: two runs never wait for each other's lock.
QvResult SidecarParking::claim(const qvUtf8String& clip) {
    if (m_sidecar.Empty())
        return QvResult::success();
    const int unreadable = lockFolder();
    // A missing folder holds no sidecar, parked or not.
    if (unreadable == ENOENT || unreadable == ENOTDIR)
        return QvResult::success();
    const int unlocked = lockClip(clip);
    if (unreadable == 0)
        return sidecarExists() ? QvResult::success() : checkNotParkedByALiveRun();
    if (unlocked != 0)
        return m_log.error("Impossible to lock the clip - " + std::string(strerror(unlocked)) + " : " +
                           clip.Str());
    if (!sidecarExists()) {
        return m_log.error("Impossible to look for a parked " + std::string(m_kind) + " File - " +
                           strerror(unreadable) + " : " + qvFileSystem::getParentFolder(m_sidecar).Str());
    }
    return QvResult::success();
}

// The folder, one file whatever path names it, is locked rather than the sidecar, which another run may
// have moved away, or which several clips share (the segments of an R3D clip; "clip.braw" and
// "clip.BRAW"). Where it is open but no lock can be taken, the parked names still tell.
int SidecarParking::lockFolder() {
    const qvUtf8String folder = qvFileSystem::getParentFolder(m_sidecar);
    m_folderLock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderLock < 0)
        return errno;
    const int error = lockExclusively(m_folderLock);
    if (error != 0)
        m_log.log(QV_LOG_WARN, "Folder of the ", m_kind, " File not locked : ", folder, " - ",
                  strerror(error));
    return 0;
}

// The clip, which the SDK must read anyway, can be opened where its folder cannot (a folder that may be
// written but not read); a run that can lock the folder locks the clip too, so that it also waits for
// such a run. A FIFO in the clip's place does not block the open.
int SidecarParking::lockClip(const qvUtf8String& clip) {
    m_clipLock = open(clip.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return m_clipLock < 0 ? errno : lockExclusively(m_clipLock);
}

QvResult SidecarParking::checkNotParkedByALiveRun() const {
    const qvUtf8String folder = qvFileSystem::getParentFolder(m_sidecar);
    const std::string name = qvFileSystem::getFilenameFromPath(m_sidecar, true).Str();
    const std::vector<std::string> leftovers = qvLeftoverFiles::findInFolder(folder, kPrefix);
    std::vector<qvUtf8String> entries;
    qvFileSystem::readDirectory(folder, entries, true);
    for (const qvUtf8String& entry : entries) {
        if (originalName(entry.Str()) != name)
            continue;
        if (std::find(leftovers.begin(), leftovers.end(), entry.Str()) != leftovers.end()) {
            restoreLeftover(folder.Str(), entry.Str());
            continue;
        }
        return m_log.error(std::string(m_kind) +
                           " File is parked by a run that still runs : " + (folder + "/" + entry).Str());
    }
    return QvResult::success();
}

bool SidecarParking::sidecarExists() const {
    return !m_sidecar.Empty() && qvFileSystem::doesFilepathExist(m_sidecar);
}

QvResult SidecarParking::checkNotSidecar(const qvUtf8String& target) const {
    const qvFileIdentity written(target);
    if (written.sameFileAs(qvFileIdentity(m_sidecar)))
        return m_log.error("Output would replace the input's " + std::string(m_kind) +
                           " File : " + target.Str());
    if (written.sameFileAs(qvFileIdentity(m_parked))) {
        return m_log.error("Output would take the name of the parked " + std::string(m_kind) +
                           " File : " + target.Str());
    }
    return QvResult::success();
}

QvResult SidecarParking::checkOutputSidecar(const qvUtf8String& target) const {
    const QvResult refused = checkNotSidecar(target);
    if (refused.isError || !qvFileSystem::doesFilepathExist(target))
        return refused;
    return m_log.error("Output " + std::string(m_kind) + " File already exists : " + target.Str());
}

QvResult SidecarParking::park(const qvUtf8String& folder) {
    // A FIFO would block the copy beside the trimmed clip.
    if (qvFileSystem::isExistingNonRegularFile(m_sidecar))
        return m_log.error(std::string(m_kind) + " File is not a regular file : " + m_sidecar.Str());
    if (!nameFits(folder, m_parked)) {
        return m_log.error("Impossible to move " + std::string(m_kind) + " File before Trimming " + m_format +
                           " file - File name too long to be parked : " + m_sidecar.Str());
    }
    if (!qvFileSystem::isFolderWritable(folder)) {
        return m_log.error("Impossible to move " + std::string(m_kind) + " File before Trimming " + m_format +
                           " file - Parent folder is not writable : " + folder.Str());
    }
    // Locked before it moves, so that the parked file is never seen unlocked while this run lives.
    m_lock = open(m_sidecar.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_lock >= 0)
        qvLeftoverFiles::lockWhileWriting(m_lock);
    const std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
    const QvResult moved = qvFileSystem::moveFileWithoutReplacing(m_sidecar, m_parked);
    if (moved.isError) {
        m_log.log(QV_LOG_ERR, "Impossible to move ", m_kind, " File to Temp Destination : From ", m_sidecar,
                  " to ", m_parked, " - ", moved.messageText());
        return QvResult::error("Impossible to move " + std::string(m_kind) + " File to temp destination");
    }
    m_putBackOnSignal.emplace([this] { putBackOnSignal(); });
    return QvResult::success();
}

QvResult SidecarParking::copyTo(const qvUtf8String& target) const {
    const QvResult copied = qvFileSystem::copyFile(m_parked, target);
    if (copied.isError) {
        m_log.log(QV_LOG_ERR, "Impossible to move ", m_kind, " File to new location : From ", m_parked,
                  " to ", target, " - ", copied.messageText());
        return QvResult::error("Impossible to move " + std::string(m_kind) + " file to new location");
    }
    return QvResult::success();
}

QvResult SidecarParking::restore(const QvResult& outcome) {
    QvResult moved;
    {
        const std::unique_lock<std::recursive_mutex> held = qvSignalCleanup::hold();
        moved = qvFileSystem::moveFileWithoutReplacing(m_parked, m_sidecar);
        m_putBackOnSignal.reset();
    }
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
    if (!moved.isError)
        return outcome;
    const std::string failure = "Impossible to move " + std::string(m_kind) +
                                " File from temp destination to initial destination : From " +
                                m_parked.Str() + " to " + m_sidecar.Str() + " - " + moved.messageText();
    report(m_log, failure);
    // The reason before the paths: a result's message is cut at its size.
    const std::string reason = "Impossible to move " + std::string(m_kind) + " File back - " +
                               whyNotBack(m_sidecar, moved) + " : " + m_sidecar.Str();
    return QvResult::error(outcome.isError ? outcome.messageText() + " - " + reason : reason);
}

void SidecarParking::putBackOnSignal() const {
    const QvResult moved = qvFileSystem::moveFileWithoutReplacing(m_parked, m_sidecar);
    if (moved.isError) {
        report(m_log, "Impossible to move " + std::string(m_kind) +
                          " File back before the process ends : From " + m_parked.Str() + " to " +
                          m_sidecar.Str() + " - " + moved.messageText());
    }
}

void SidecarParking::restoreLeftoversBeside(const std::vector<qvUtf8String>& clips) {
    std::set<std::string> folders;
    for (const qvUtf8String& clip : clips)
        folders.insert(qvFileSystem::getParentFolder(qvFileSystem::getAbsolutePath(clip)).Str());
    for (const std::string& folder : folders) {
        for (const std::string& name : qvLeftoverFiles::findInFolder(folder, kPrefix))
            restoreLeftover(folder, name);
    }
}
