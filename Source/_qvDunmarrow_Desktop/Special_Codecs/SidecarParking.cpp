#include "Special_Codecs/SidecarParking.h"

#include "FileSystem/qvFileSystem.h"

#include <iostream>
#include <string>

SidecarParking::SidecarParking(const char* kind, const char* format, const qvUtf8String& sidecar,
                               const qvUtf8String& parked, const QvLogSite& log)
    : m_kind(kind), m_format(format), m_sidecar(sidecar), m_parked(parked), m_log(log) {}

bool SidecarParking::findSidecar() {
    if (m_sidecar.Empty())
        return false;
    if (!qvFileSystem::doesFilepathExist(m_sidecar) && qvFileSystem::doesFilepathExist(m_parked)) {
        m_log.log(QV_LOG_WARN, m_kind, " File left parked by an interrupted run : moving it back from ",
                  m_parked, " to ", m_sidecar);
        restore();
    }
    return qvFileSystem::doesFilepathExist(m_sidecar);
}

QvResult SidecarParking::park(const qvUtf8String& folder) {
    if (!qvFileSystem::isFolderWritable(folder)) {
        return m_log.error("Impossible to move " + std::string(m_kind) + " File before Trimming " + m_format +
                           " file - Parent folder is not writable : " + folder.Str());
    }
    const QvResult moved = qvFileSystem::moveFile(m_sidecar, m_parked);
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

void SidecarParking::restore() const {
    const QvResult moved = qvFileSystem::moveFile(m_parked, m_sidecar);
    if (!moved.isError)
        return;
    const std::string text = "Impossible to move " + std::string(m_kind) +
                             " File from temp destination to initial destination : From " + m_parked.Str() +
                             " to " + m_sidecar.Str() + " - " + moved.messageText();
    m_log.log(QV_LOG_ERR, text);
    std::cerr << text << "\n" << std::flush;
}
