#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <cstddef>
#include <cstdint>

// The SDK buffers of one request's manual decoding flow and the jobs made on them. Buffers are
// created through the SDK's resource manager at the size the SDK asks for, only ever grow, and are
// released by the destructor. Jobs are handed out, never submitted. Holds one reference of the
// resource manager and of each decoder flow it is given.
class zkBufferManager {
public:
    uint64_t m_queueID = 0;
    uint64_t m_uniqueID = 0;
    uint64_t m_clipID = 0;
    uint64_t m_frameIndex = 0;
    IBlackmagicRawResourceManager* m_resourceManager;
    IBlackmagicRawManualDecoderFlow1* m_decoderFlow1;
    IBlackmagicRawManualDecoderFlow2* m_decoderFlow2;
    void* m_post3DLUTBufferGPU = nullptr;
    void* m_post3DLUTBufferCPU = nullptr;
    void* m_context;
    void* m_commandQueue;
    bool m_isGPUPipeline;
    bool m_finalImageOnGPU;
    uint32_t m_resourceType;
    uint32_t m_bitStreamSize = 0;
    void* m_bitStream = nullptr;
    uint32_t m_frameStateSize = 0;
    void* m_frameState = nullptr;
    uint32_t m_decodedBufferSize = 0;
    void* m_decodedBufferCPU = nullptr;
    void* m_decodedBufferGPU = nullptr;
    uint32_t m_workingBufferSize = 0;
    void* m_workingBuffer = nullptr;
    uint32_t m_processedBufferSize = 0;
    void* m_processedBuffer = nullptr;
    bool m_processedBufferOwned = true;
    void* m_finalImageBuffer = nullptr;

    zkBufferManager(IBlackmagicRawResourceManager* resourceManager,
                    IBlackmagicRawManualDecoderFlow1* decoderFlow1,
                    IBlackmagicRawManualDecoderFlow2* decoderFlow2, uint32_t resourceType,
                    bool finalImageOnGPU, void* context, void* commandQueue);
    ~zkBufferManager();
    zkBufferManager(const zkBufferManager&) = delete;
    zkBufferManager& operator=(const zkBufferManager&) = delete;

    // Sets corrupted when the SDK cannot size the frame's bit stream.
    QvResult createReadJob(IBlackmagicRawClipEx* clipEx, uint64_t frameIndex, IBlackmagicRawJob** job,
                           bool& corrupted);
    QvResult populateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                      IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                      IBlackmagicRawFrameProcessingAttributes* frameAttributes);
    QvResult createDecodeJob(IBlackmagicRawJob** job);
    QvResult createProcessJob(IBlackmagicRawJob** job);
    // The process job writes into the caller's buffer from now on, until a frame needs more bytes.
    void* setAllocatedProcessedBuffer(void** buffer, size_t size);
    QvResult fillLut3DBuffersFromClipProcessing(IBlackmagicRawClipProcessingAttributes* clipAttributes);
    QvResult convertFinalProcessedBufferToCPU(void** buffer);
    QvResult allocateCPUBuffer(void** buffer, uint32_t size);
    QvResult releaseCPUBuffer(void** buffer);

    // "[Q<queue>C<clip>#<frame>I<unique>] ".
    qvUtf8String logPrefix() const;

private:
    struct GrowTexts {
        const char* newBufferLine;
        const char* releaseFailure;
        const char* createFailure;
    };

    QvResult grow(void*& buffer, uint32_t& size, uint32_t needed, bool gpu, uint32_t usage,
                  const GrowTexts& texts, const char* functionName);
    HRESULT createResource(void** buffer, uint32_t size, bool gpu, uint32_t usage);
    HRESULT releaseResource(void* buffer, bool gpu);
    QvResult createProcessJobCPU(IBlackmagicRawJob** job);
    QvResult createProcessJobGPU(IBlackmagicRawJob** job);
    void releaseOnDestruction(void*& buffer, bool gpu, const char* name);
};
