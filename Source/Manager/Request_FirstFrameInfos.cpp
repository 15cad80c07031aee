/*
 * Reads the source settings and the metadata of a clip's first frame, without decoding an image.
 * Setup binds the request to the clip and to the settings record that the clip already holds. When
 * the read job is done, ProcessReadFrame fills what the two flags ask for and returns a code that
 * ends the request. The flags must be set beforehand, as both methods read them.
 */
#include "Manager/Request_FirstFrameInfos.h"

#include "Manager/SourceSettingsInitialization.h"
#include "Manager/zkBufferManager.h"
#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"

namespace {

const QvLogSite kLog("Source/Manager/Request_FirstFrameInfos", "ProcessReadFrame");

} // namespace

qvBRAW_Request_FirstFrameInfos::qvBRAW_Request_FirstFrameInfos() : qvBRAW_Request(true, nullptr) {}

QvResult qvBRAW_Request_FirstFrameInfos::Setup(std::shared_ptr<qvBRAW_Clip> clip,
                                               zkBufferManager* bufferManager) {
    m_frameIndex = 0;
    m_queueID = kNoQueue;
    if (clip == nullptr)
        return QvResult::error("Impossible to Setup First Frame Infos - clip is nullptr");
    m_clipID = clip->m_id;
    // Checked here so that ProcessReadFrame has a record to write into once the frame arrives.
    if (m_fillSourceSettings && clip->m_sourceSettingsInitData == nullptr) {
        return QvResult::error("Impossible to Setup First Frame Infos - m_sourceSettingsInitData has not "
                               "been initialized (nullptr)");
    }
    // The record is shared with the clip, so the values read later show up in the clip itself.
    m_sourceSettingsInitData = clip->m_sourceSettingsInitData;
    // Ownership passes only at this point: after an error above, the manager still belongs to the
    // caller.
    m_bufferManager = bufferManager;
    return QvResult::success();
}

int qvBRAW_Request_FirstFrameInfos::ProcessReadFrame(IBlackmagicRawFrame* frame) {
    if (m_fillSourceSettings) {
        kLog.log(QV_LOG_INFO, logPrefix(),
                 "Reading Frame Only for Metadata : Getting zkFrameAttributes from BM");
        const QvResult read =
            SourceSettingsInitialization::getFrameInfosFromBM(frame, m_sourceSettingsInitData);
        if (read.isError) {
            // HandleError is told to unlock m_mutex, so the 2 tells the caller not to unlock it
            // again.
            HandleError(ZK_REQUEST_FIRST_FRAME_INFOS, 0, "getFrameInfosFromBM " + read.messageText(), true);
            return 2;
        }
        kLog.log(QV_LOG_INFO, logPrefix(), "zkFrameAttributes retrieved without error");
    }
    if (!m_fillFrameMetadata)
        return 1;
    zkComPtr<IBlackmagicRawMetadataIterator> iterator;
    if (frame->GetMetadataIterator(iterator.out()) < 0 || !iterator) {
        HandleError(ZK_REQUEST_FIRST_FRAME_INFOS, 0, "Impossible to get Metadata Iterator ! ", true);
        return 2;
    }
    m_frameMetadata = qvBRAW_Clip::GetMetadataFromIterator(iterator.get(), false, nullptr, nullptr);
    m_frameMetadataFilled = true;
    kLog.log(QV_LOG_INFO, logPrefix(), "Metadata got with success");
    return 1;
}
