#include "Special_Codecs/SidecarParking.h"

#include "FileSystem/qvFileIdentity.h"
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvLeftoverFiles.h"

#include <fcntl.h>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QvLogSite kLeftoverLog(__FILE__, "restoreLeftoversBeside");

qvUtf8String parkedName(const qvUtf8String& sidecar) {
    return qvFileSystem::getParentFolder(sidecar) + "/" +
           qvLeftoverFiles::ownPrefix(SidecarParking::kPrefix) +
           qvFileSystem::getFilenameFromPath(sidecar, true).Str();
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

// A parked name holds the id of the run that parked it, then "-" and the sidecar's own name.
void restoreLeftover(const std::string& folder, const std::string& name) {
    const size_t dash = name.find('-', std::string(SidecarParking::kPrefix).size());
    const std::string original = name.substr(dash + 1);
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
    if (!qvFileSystem::isFolderWritable(folder)) {
        return m_log.error("Impossible to move " + std::string(m_kind) + " File before Trimming " + m_format +
                           " file - Parent folder is not writable : " + folder.Str());
    }
    // Locked before it moves, so that the parked file is never seen unlocked while this run lives.
    m_lock = open(m_sidecar.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_lock >= 0)
        qvLeftoverFiles::lockWhileWriting(m_lock);
    const QvResult moved = qvFileSystem::moveFileWithoutReplacing(m_sidecar, m_parked);
    if (moved.isError) {
        m_log.log(QV_LOG_ERR, "Impossible to move ", m_kind, " File to Temp Destination : From ", m_sidecar,
                  " to ", m_parked, " - ", moved.messageText());
        return QvResult::error("Impossible to move " + std::string(m_kind) + " File to temp destination");
    }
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

void SidecarParking::restore() {
    const QvResult moved = qvFileSystem::moveFileWithoutReplacing(m_parked, m_sidecar);
    if (m_lock >= 0)
        close(m_lock);
    m_lock = -1;
    if (!moved.isError)
        return;
    report(m_log, "Impossible to move " + std::string(m_kind) +
                      " File from temp destination to initial destination : From " + m_parked.Str() + " to " +
                      m_sidecar.Str() + " - " + moved.messageText());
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
