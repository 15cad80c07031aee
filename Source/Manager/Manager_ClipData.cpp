/*
 * Builds a clip's source settings and metadata at first demand and keeps them on the clip, so a
 * later call for the same clip is answered from there. When something is lacking, a first-frame
 * request is filled, given a CPU buffer manager and run through ProcessFrameSync, which blocks
 * until the SDK jobs are flushed. The caller learns from generated whether this call did the work;
 * it is written only when the result is success.
 */
#include "Manager/Manager.h"

#include "Manager/Request_FirstFrameInfos.h"
#include "Manager/SourceSettingsInitialization.h"
#include "Manager/zkBufferManager.h"
#include "Utils/QvLogSite.h"

namespace {

const QvLogSite kLog("Source/Manager/Manager", "getAllDataFromClip");

} // namespace

QvResult qvBRAW_Manager::getAllDataFromClip(bool& generated, uint64_t id, bool wantSettings,
                                            std::shared_ptr<zkSettingsInitData>& settings,
                                            bool wantMetadata) {
    if (m_errorInfo.isError) {
        kLog.log(QV_LOG_ERR, "getSourceSettingsInitDataFromFile - Nothing to do, BM is not init !");
        return m_errorInfo;
    }
    if (m_codec == nullptr) {
        kLog.log(QV_LOG_ERR, "getSourceSettingsInitDataFromFile - Codec is null !");
        return QvResult::error("Codec is null !");
    }
    kLog.log(QV_LOG_INFO, "Getting Clip");
    std::shared_ptr<qvBRAW_Clip> clip = GetClip(id);
    if (clip == nullptr)
        return QvResult::error("initClipSourceSettingsInitData - Clip is NullPtr");
    // An item is built only if it was asked for and the clip lacks it; for metadata, an empty list
    // counts as not read yet.
    const bool needSettings = wantSettings && clip->m_sourceSettingsInitData == nullptr;
    const bool needMetadata = wantMetadata && clip->m_metadata.empty();
    if (clip->m_sourceSettingsInitData != nullptr)
        settings = clip->m_sourceSettingsInitData;
    if (!needSettings && !needMetadata) {
        generated = false;
        kLog.log(QV_LOG_INFO, "ClipSourceSettingsInitData already exists for this clip !");
        return QvResult::success();
    }
    kLog.log(QV_LOG_INFO, "Processing the first frame to get Infos");
    auto request = std::make_shared<qvBRAW_Request_FirstFrameInfos>();
    if (needSettings) {
        kLog.log(QV_LOG_INFO,
                 "ClipSourceSettingsInitData don't exist for this clip yet, let's generate it !");
        // A settings object passed in by the caller is adopted by the clip instead of a new one,
        // so both then share the same instance and see what the request fills in.
        clip->m_sourceSettingsInitData =
            settings != nullptr ? settings : std::make_shared<zkSettingsInitData>();
        settings = clip->m_sourceSettingsInitData;
        const QvResult initialised =
            SourceSettingsInitialization::initClipSourceSettingsInitData(*clip, m_codec);
        if (initialised.isError)
            return initialised;
        request->m_fillSourceSettings = true;
    }
    request->m_fillFrameMetadata = needMetadata;
    auto* buffers = new zkBufferManager(m_resourceManager, m_manualDecoderFlow1, m_manualDecoderFlow2,
                                        brawBufferKind::kCpu, false, nullptr, nullptr);
    const QvResult setUp = request->Setup(clip, buffers);
    // Until Setup succeeds the buffer manager belongs to this function, so a failure has to delete
    // it here.
    if (setUp.isError) {
        delete buffers;
        return setUp;
    }
    ProcessFrameSync(request);
    if (request->m_errorCode != ZK_REQUEST_NO_ERROR) {
        // Settings read only in part must not be handed out later as if they had been read.
        if (needSettings)
            clip->m_sourceSettingsInitData.reset();
        return QvResult::error("Error happened ! Impossible to call initClipSourceSettingsInitData !");
    }
    kLog.log(QV_LOG_INFO, "Processing First Frame done");
    // The list is known to be empty here, so appending cannot duplicate entries. Its order is
    // clip, first frame, audio.
    if (needMetadata) {
        clip->getClipMetadata(clip->m_metadata);
        if (request->m_frameMetadataFilled)
            clip->m_metadata.insert(clip->m_metadata.end(), request->m_frameMetadata.begin(),
                                    request->m_frameMetadata.end());
        clip->getAudioMetadata(clip->m_metadata);
    }
    kLog.log(QV_LOG_INFO, "Initializing ClipSourceSettingsInitData done !");
    generated = true;
    return QvResult::success();
}
