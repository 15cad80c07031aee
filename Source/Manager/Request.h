#pragma once

#include "Adobe/QV_APP_ENUM.h"
#include "Manager/BlackmagicRawAPI.h"
#include "Manager/QV_PIXEL_FORMAT.h"
#include "Manager/ZK_REQUEST_ERROR_CODE.h"
#include "Manager/zkAttributes.h"
#include "String/qvUtf8String.h"
#include "Utils/QvRationalScale.h"
#include "Utils/QvRect.h"
#include "Utils/QvResult.h"
#include "Utils/QvUIColorManager.h"
#include "Utils/qvChrono.h"
#include "Utils/qvMutex.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class qvBRAW_Clip;
class qvParallelWorker;
class zkBufferManager;

// One order to read, and possibly decode and process, one frame of a registered clip through the
// SDK's manual decoding flow. Subclasses decide through the hooks what follows each stage. The queue
// (command thread) and the SDK callbacks (SDK threads) touch a request only under m_mutex.
class qvBRAW_Request {
public:
    static constexpr uint64_t kTypeTag = 0x72657175;
    static constexpr uint64_t kAnyQueue = 0xFFFFFFFE;
    static constexpr uint64_t kNoQueue = 0xFFFFFFFF;

    uint64_t m_typeTag = kTypeTag;
    bool m_keepFileInfos = false;
    qvMutex m_mutex;
    bool m_jobPending = false;
    bool m_isSync = false;
    bool m_readDone = false;
    bool m_processDone = false;
    bool m_isFinished = false;
    qvChrono m_chrono;
    bool m_isImportAllowed;
    int32_t m_errorCode = ZK_REQUEST_NO_ERROR;
    qvUtf8String m_errorMessage;
    bool m_isCancelled = false;
    std::function<int(qvBRAW_Request*)> m_completionCallback;
    uint64_t m_queueID = kNoQueue;
    bool m_isImageImportEnabled = true;
    uint64_t m_uniqueID;
    uint64_t m_clipID = UINT64_MAX;
    uint64_t m_frameIndex = 0;
    uint64_t m_frameCount = 0;
    uint32_t m_pxlConvAlgo = 0;
    QV_PIXEL_FORMAT m_pixelFormat;
    int32_t m_rowBytes = -1;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    QvRect m_rect;
    uint32_t m_sdkResourceFormat = brawImageFormat::kRgba8;
    uint8_t m_sdkBytesPerPixel = 4;
    IBlackmagicRawProcessedImage* m_processedImage = nullptr;
    uint32_t m_resolutionScale = kBrawFullResolution;
    bool m_downscale = false;
    float m_downscaleX = 1.0f;
    float m_downscaleY = 1.0f;
    uint32_t m_processedWidth = 0;
    uint32_t m_processedHeight = 0;
    IBlackmagicRawClipProcessingAttributes* m_clipProcessingAttributes = nullptr;
    zkAttributes m_attributes;
    qvUtf8String m_fileName;
    qvUtf8String m_timecode;
    bool m_isGPU = false;
    zkBufferManager* m_bufferManager = nullptr;

    // The next unique id; the first request of the process gets 0.
    static inline std::atomic<uint64_t> m_uniqueIDCounter{0};
    // The colour of each failing stage, for a display of requests.
    static const std::map<ZK_REQUEST_ERROR_CODE, QvColor> s_errorCodeToColor;

    // The worker is accepted and not used.
    qvBRAW_Request(bool importAllowed, qvParallelWorker* worker);
    virtual ~qvBRAW_Request();
    qvBRAW_Request(const qvBRAW_Request&) = delete;
    qvBRAW_Request& operator=(const qvBRAW_Request&) = delete;

    // After the read job: 0 goes on to decode, 1 ends the request; a hook that fails reports through
    // HandleError itself.
    virtual int ProcessReadFrame(IBlackmagicRawFrame* frame) { return 0; }
    // Records the failure, finishes the request, unlocks m_mutex when asked and runs the completion.
    virtual int HandleError(int code, int sdkResult, const qvUtf8String& text, bool unlock);
    // When the processed image is ready, or at once for a request that needs no SDK job.
    virtual int BeginProcessing() { return 0; }
    virtual int LaunchHeavyProcessing() { return HeavyProcessing(); }
    // Converts the processed image into the caller's buffer: 0 done or nothing to do, 1 not possible.
    virtual int HeavyProcessing();
    virtual int FinishProcessing() { return 0; }
    virtual void OnCancelled() = 0;
    // Same frame, clip, queue (0xFFFFFFFE matches any), scale, pixel format, sync flag and attributes.
    virtual bool operator==(qvBRAW_Request& other) const;

    void Cancel() { m_isCancelled = true; }
    // "[Q<queue as signed>C<clip>#<frame>I<unique>] ".
    qvUtf8String logPrefix() const;

    // The output size and region, and the resolution scale and downscale that give them.
    QvResult setScaleAndDimensions(std::shared_ptr<qvBRAW_Clip> clip, const QvRationalScale& scaleX,
                                   const QvRationalScale& scaleY, const QvRect& rect, bool allowDownscale);
    QvResult setScaleAndDimensions(std::shared_ptr<qvBRAW_Clip> clip, uint32_t width, uint32_t height,
                                   bool allowDownscale);
    // Takes the buffer manager and chooses the conversion (a runtime error for a pixel format without
    // one); lets the SDK write straight into the output buffer when its layout is the SDK's.
    void setup(const QV_APP_ENUM& host, uint64_t frameIndex, uint64_t frameCount, uint64_t clipID,
               void* outputBuffer, int32_t rowBytes, const QV_PIXEL_FORMAT& format,
               zkBufferManager* bufferManager, bool isGPU, const qvUtf8String& filePath,
               std::shared_ptr<qvBRAW_Clip> clip);
    // Failures end the request with code 3.
    void setClipAndzkFrameAttributesFromPrefs(const zkAttributes* attributes,
                                              std::shared_ptr<qvBRAW_Clip> clip, bool cloneClipAttributes);
    void decideIfImageImportIsEnabled(const QV_APP_ENUM& host, uint64_t frameIndex);

    // The conversion and SDK format for m_pixelFormat and m_downscale; the SDK format's bytes per pixel.
    uint8_t decidePixelConversionAlgorithm();
    uint8_t setBMPixelBytesNumber();
    // Point-sampled downscale with a per-pixel converter; false when nothing could be written.
    template <typename T>
    bool HeavyProcessing_Downscale(void (*converter)(uint8_t** destination, uint8_t** source));
    void CopyMemoryCPUorGPU(void* destination, void* source, size_t bytes, bool timed);

private:
    bool convertRows();
    bool convertPlanes();
    bool convertRegion();
    bool fitsDestination(uint64_t bytes) const;
    bool regionFitsProcessedImage() const;
    // The start of the first row in memory; a negative stride is made positive.
    uint8_t* positiveRowsDestination();
};

// Equal ids, or either of them 0xFFFFFFFE.
bool queueID_match(uint64_t a, uint64_t b);
