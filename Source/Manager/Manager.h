#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "Manager/Callback.h"
#include "Manager/Clip.h"
#include "Manager/Instance.h"
#include "Manager/Request.h"
#include "Manager/TrimJobUserData.h"
#include "Manager/qvParallelWorker.h"
#include "Manager/zkSettingsInitData.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"
#include "Utils/qvMutex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The framework a codec is switched to.
enum QV_GPU_DEVICE_FRAMEWORK : uint8_t {
    QV_GPU_DEVICE_FRAMEWORK_UNKNOWN = 0,
    QV_GPU_DEVICE_FRAMEWORK_CUDA = 1,
    QV_GPU_DEVICE_FRAMEWORK_OPENCL = 2,
    QV_GPU_DEVICE_FRAMEWORK_METAL = 3,
    QV_GPU_DEVICE_FRAMEWORK_CPU = 4,
};

// The process-wide owner of everything done with the Blackmagic RAW SDK: the instance, the codec and
// its companions, the callback, the clip registry and the request queue. Runs on the command thread;
// the SDK calls the callback on its own threads while the command thread waits in FlushJobs.
class qvBRAW_Manager {
public:
    static constexpr const char* kNotInitialized = "Blackmagic is not initialized : Abnormal error.";

    qvBRAW_Instance* m_instance = nullptr;
    IBlackmagicRawResourceManager* m_resourceManager = nullptr;
    IBlackmagicRawManualDecoderFlow1* m_manualDecoderFlow1 = nullptr;
    IBlackmagicRawManualDecoderFlow2* m_manualDecoderFlow2 = nullptr;
    QvResult m_errorInfo = QvResult::error(kNotInitialized);
    bool m_geometryFromMetadata = false;
    bool m_flipVertical = false;
    std::unordered_map<uint64_t, std::shared_ptr<qvBRAW_Clip>> m_clips;
    std::mutex m_clipsMutex;
    std::vector<std::shared_ptr<qvBRAW_Request>> m_requestQueue;
    qvMutex m_queueMutex;
    IBlackmagicRaw* m_codec = nullptr;
    IBlackmagicRawConfiguration* m_configuration = nullptr;
    IBlackmagicRawConfigurationEx* m_configurationEx = nullptr;
    qvBRAW_Manager_Callback* m_callback = nullptr;
    // Never created here; deleted with the manager when a caller made one.
    qvParallelWorker* m_worker = nullptr;
    // Records of trim jobs whose trim stopped waiting before their completion: the SDK may still call
    // back with them until the codec is released.
    std::vector<std::shared_ptr<TrimJobUserData>> m_abandonedTrimJobs;

    qvBRAW_Manager();
    ~qvBRAW_Manager();
    qvBRAW_Manager(const qvBRAW_Manager&) = delete;
    qvBRAW_Manager& operator=(const qvBRAW_Manager&) = delete;

    // Lifecycle and codec set-up: 0 ready, 1 failed (the reason kept in m_errorInfo).
    int init(qvBRAW_Instance* instance);
    int initFromFramework(bool failOnPipelineError, bool anyPipeline, const uint32_t& pipeline, void* context,
                          void* commandQueue);
    void logCodecConfiguration();
    HRESULT createGeometryForClip(IBlackmagicRawClipGeometry** geometry);
    int setCodecFromFrameWork(const QV_GPU_DEVICE_FRAMEWORK& framework, void* context, void* commandQueue);
    long Release();

    // Clip registry: dense ids, one clip per path.
    int AddClipIfNew(const qvUtf8String& path, uint64_t& id, bool* found);
    int AddClip(const qvUtf8String& path, uint64_t& id);
    bool GetClipIDFromFilepath(const qvUtf8String& path, uint64_t& id, std::shared_ptr<qvBRAW_Clip>& clip);
    std::shared_ptr<qvBRAW_Clip> GetClip(uint64_t id);
    int CloseClip(std::shared_ptr<qvBRAW_Clip> clip);
    int CloseClip(uint64_t id);
    uint64_t GetClipsCount() const;
    int reloadClipIfNeeded(uint64_t id);

    // Request queue.
    int32_t AddProcessFrameAsync(std::shared_ptr<qvBRAW_Request> request, bool sync);
    int ProcessFrameSync(std::shared_ptr<qvBRAW_Request> request);
    void FindInQueue(std::shared_ptr<qvBRAW_Request> request, std::shared_ptr<qvBRAW_Request>& found,
                     bool& stillProcessing, bool erase, bool byContent, bool statsOnly);
    int GetFrame(std::shared_ptr<qvBRAW_Request> request, std::shared_ptr<qvBRAW_Request>& found,
                 bool& stillProcessing, bool byContent, bool flushIfStillProcessing);
    int removeFromQueue(qvBRAW_Request* request);
    int FlushQueue(uint32_t queueID);
    uint64_t GetQueueSizeSafe();

    // The clip's source settings (read from the clip and its first frame when it has none yet) and,
    // on request, its metadata; generated tells whether this call built them.
    QvResult getAllDataFromClip(bool& generated, uint64_t id, bool wantSettings,
                                std::shared_ptr<zkSettingsInitData>& settings, bool wantMetadata);

private:
    void releaseCodecObjects();
    int failInit(const char* errorText, const qvUtf8String& logLine);
    int failWrongVersion();
    void queueFailedRequest(const std::shared_ptr<qvBRAW_Request>& request, const qvUtf8String& text,
                            int code, int sdkResult, IBlackmagicRawJob* job);
};
