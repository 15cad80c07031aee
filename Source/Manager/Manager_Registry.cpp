/*
 * Registers clips under consecutive ids and finds them by id or by path. AddClipIfNew is the usual
 * way in: it searches by path, reloads a known clip if needed, and otherwise lets AddClip open and
 * store a new one. None of these methods erases an entry, and closing a clip leaves it registered,
 * so the ids stay dense and the map's size is always the next free id.
 */
#include "Manager/Manager.h"

#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"

namespace {

const char* const kClipsMutexLabel = "m_clipsMutex";

} // namespace

std::shared_ptr<qvBRAW_Clip> qvBRAW_Manager::GetClip(uint64_t id) {
    std::shared_ptr<qvBRAW_Clip> clip;
    {
        zkWaitLock<std::mutex> lock(m_clipsMutex, kClipsMutexLabel, managerLog("GetClip"));
        // The range check must come first: operator[] on an unknown id would insert a null entry
        // and so break the numbering.
        if (id < m_clips.size())
            clip = m_clips[id];
    }
    if (clip != nullptr && !clip->m_isOpen)
        managerLog("GetClip").log(QV_LOG_WARN, "Getting Clip Closed ! Could involve errors");
    return clip;
}

bool qvBRAW_Manager::GetClipIDFromFilepath(const qvUtf8String& path, uint64_t& id,
                                           std::shared_ptr<qvBRAW_Clip>& clip) {
    zkWaitLock<std::mutex> lock(m_clipsMutex, kClipsMutexLabel, managerLog("GetClipIDFromFilepath"));
    for (uint64_t i = 0; i < m_clips.size(); ++i) {
        const std::shared_ptr<qvBRAW_Clip>& candidate = m_clips[i];
        // Paths are compared as exact text, so two spellings of one file count as two clips.
        // Without a match, id and clip are left untouched.
        if (candidate->m_filePath.Str() == path.Str()) {
            clip = candidate;
            id = candidate->m_id;
            return true;
        }
    }
    return false;
}

// The id is meaningful only when 0 is returned, since AddClip writes it before trying to open the
// clip.
int qvBRAW_Manager::AddClipIfNew(const qvUtf8String& path, uint64_t& id, bool* found) {
    managerLog("AddClipIfNew").log(QV_LOG_INFO, "Calling AddClipIfNew with path : ", path);
    std::shared_ptr<qvBRAW_Clip> clip;
    if (GetClipIDFromFilepath(path, id, clip)) {
        managerLog("AddClipIfNew").log(QV_LOG_INFO, "Clip has been found. ID : ", id);
        if (clip->doesNeedToBeReloaded())
            clip->reload(m_codec);
        if (found != nullptr)
            *found = true;
        return 0;
    }
    managerLog("AddClipIfNew").log(QV_LOG_INFO, "Clip has not been found : need to add it");
    if (found != nullptr)
        *found = false;
    return AddClip(path, id);
}

int qvBRAW_Manager::AddClip(const qvUtf8String& path, uint64_t& id) {
    managerLog("AddClip").log(QV_LOG_INFO, "Calling AddClip");
    if (m_errorInfo.isError)
        return 1;
    // Held while the clip is opened, so lookups on other threads wait until then. The mutex is not
    // recursive: code called from here must not use GetClip or another method that locks it.
    zkWaitLock<std::mutex> lock(m_clipsMutex, kClipsMutexLabel, managerLog("AddClip"));
    // With clips 0, 1 and 2 registered the new one gets 3. If opening fails nothing is stored, and
    // the next attempt gets 3 again.
    id = m_clips.size();
    auto clip = std::make_shared<qvBRAW_Clip>(id, path);
    managerLog("AddClip").log(QV_LOG_INFO, "Opening new clip");
    IBlackmagicRawClipGeometry* geometry = nullptr;
    const HRESULT geometryResult = createGeometryForClip(&geometry);
    if (geometryResult != S_OK)
        return geometryResult;
    int result = 0;
    const QvResult opened = clip->openAndInit(m_codec, geometry);
    if (opened.isError) {
        managerLog("AddClip").log(QV_LOG_ERR,
                                  "Error while Opening and Initializing Clip : ", opened.messageText());
        result = 1;
        // A clip that never opened did not take the geometry.
        if (clip->m_BMGeometry != geometry)
            zkRelease(geometry);
    } else {
        m_clips[id] = clip;
        managerLog("AddClip").log(QV_LOG_INFO, "New Clip from ", path, " initialized with ID #", id);
    }
    if (g_logger.isLoggingActivated(QV_LOG_INFO)) {
        uint64_t openClips = 0;
        for (uint64_t i = 0; i < m_clips.size(); ++i)
            openClips += m_clips[i]->m_isOpen ? 1 : 0;
        managerLog("AddClip").log(QV_LOG_INFO, "Number of clips in memory : ", openClips);
    }
    if (result != 0)
        managerLog("AddClip").log(QV_LOG_ERR, "Opening clip did not work !");
    return result;
}

// A null clip counts as nothing to close and gives 0, which also makes closing by an unknown id
// harmless.
int qvBRAW_Manager::CloseClip(std::shared_ptr<qvBRAW_Clip> clip) {
    return clip != nullptr ? clip->Close(false) : 0;
}

int qvBRAW_Manager::CloseClip(uint64_t id) {
    return CloseClip(GetClip(id));
}

// Counts closed clips too, unlike the open-clip total logged by AddClip.
uint64_t qvBRAW_Manager::GetClipsCount() const {
    return m_clips.size();
}

int qvBRAW_Manager::reloadClipIfNeeded(uint64_t id) {
    if (m_errorInfo.isError) {
        managerLog("reloadClipIfNeeded")
            .log(QV_LOG_ERR, "reloadClipIfNeeded - Nothing to do, BM is not init !");
        return 1;
    }
    if (m_codec == nullptr) {
        managerLog("reloadClipIfNeeded").log(QV_LOG_ERR, "reloadClipIfNeeded - Codec is null !");
        return 1;
    }
    std::shared_ptr<qvBRAW_Clip> clip = GetClip(id);
    if (clip == nullptr) {
        managerLog("reloadClipIfNeeded").log(QV_LOG_ERR, "reloadClipIfNeeded - Clip is NullPtr");
        return 1;
    }
    // Reloading needs the codec, hence the checks above.
    if (clip->doesNeedToBeReloaded())
        clip->reload(m_codec);
    return 0;
}
