/*
 * Prepares the memory and the SDK jobs that take one frame from its compressed bytes to a
 * processed image. createReadJob targets m_bitStream, populateFrameStateBuffer fills m_frameState,
 * createDecodeJob goes from these two to the decoded buffer, and createProcessJob from there to
 * m_processedBuffer. The frame state must be filled before the last two, since they size their
 * buffers from it. The resource type given at construction picks the flow: the first decoder flow
 * for CPU, the second for GPU. On the GPU path the decode still lands in CPU memory and is copied
 * across when the process job is made.
 */
#include "Manager/zkBufferManager.h"

#include "Manager/zkComPtr.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

namespace {

// Appends the readable form of the SDK's code to the text, which is why most texts passed in end
// with a space or a dash.
QvResult failure(const char* text, HRESULT result) {
    return QvResult::error((qvUtf8String(text) + qvUtils::getHRESULTerrorMessage(result)).Str());
}

QvResult failure(const char* text) {
    return QvResult::error(text);
}

// The frame-state calls that both decoder flows offer.
template <typename Flow>
HRESULT frameStateSize(Flow* flow, uint32_t* size) {
    // A missing flow is reported as E_POINTER, so callers handle it on the same branch as a
    // failure from the SDK. The three helpers below do likewise.
    return flow != nullptr ? flow->GetFrameStateSizeBytes(size) : E_POINTER;
}

template <typename Flow>
HRESULT populate(Flow* flow, IBlackmagicRawFrame* frame,
                 IBlackmagicRawClipProcessingAttributes* clipAttributes,
                 IBlackmagicRawFrameProcessingAttributes* frameAttributes, void* state, uint32_t size) {
    return flow != nullptr
               ? flow->PopulateFrameStateBuffer(frame, clipAttributes, frameAttributes, state, size)
               : E_POINTER;
}

template <typename Flow>
HRESULT decodedSize(Flow* flow, void* state, uint32_t* size) {
    return flow != nullptr ? flow->GetDecodedSizeBytes(state, size) : E_POINTER;
}

template <typename Flow>
HRESULT createDecode(Flow* flow, void* state, void* bitStream, void* decoded, IBlackmagicRawJob** job) {
    return flow != nullptr ? flow->CreateJobDecode(state, bitStream, decoded, job) : E_POINTER;
}

} // namespace

// m_finalImageOnGPU is computed from m_isGPUPipeline, which works because members are initialised
// in declaration order and the header declares m_isGPUPipeline first. A CPU request therefore ends
// with m_finalImageOnGPU false whatever the caller asked for.
zkBufferManager::zkBufferManager(IBlackmagicRawResourceManager* resourceManager,
                                 IBlackmagicRawManualDecoderFlow1* decoderFlow1,
                                 IBlackmagicRawManualDecoderFlow2* decoderFlow2, uint32_t resourceType,
                                 bool finalImageOnGPU, void* context, void* commandQueue)
    : m_resourceManager(resourceManager), m_decoderFlow1(decoderFlow1), m_decoderFlow2(decoderFlow2),
      m_context(context), m_commandQueue(commandQueue), m_isGPUPipeline(resourceType != brawBufferKind::kCpu),
      m_finalImageOnGPU(m_isGPUPipeline && finalImageOnGPU), m_resourceType(resourceType) {
    // The buffers are released through these objects: they are kept as long as the buffers, even when
    // the request outlives the manager that made them.
    for (IUnknown* object :
         {static_cast<IUnknown*>(m_resourceManager), static_cast<IUnknown*>(m_decoderFlow1),
          static_cast<IUnknown*>(m_decoderFlow2)}) {
        // Each reference taken here is given back by a zkRelease in the destructor.
        if (object != nullptr)
            object->AddRef();
    }
}

// Buffers go first and the SDK objects last, because releaseResource needs m_resourceManager. The
// 3D LUT buffers are not released here: they were obtained from the LUT object, not created
// through createResource.
zkBufferManager::~zkBufferManager() {
    releaseOnDestruction(m_bitStream, false, "m_bitStream");
    releaseOnDestruction(m_frameState, false, "m_frameState");
    releaseOnDestruction(m_decodedBufferCPU, false, "m_decodedBufferCPU");
    releaseOnDestruction(m_decodedBufferGPU, true, "m_decodedBufferGPU");
    releaseOnDestruction(m_workingBuffer, true, "m_workingBuffer");
    // A buffer supplied through setAllocatedProcessedBuffer and still marked as the caller's is
    // left alone.
    if (m_processedBuffer != nullptr && m_processedBufferOwned) {
        QvLogSite(__FILE__, "~zkBufferManager")
            .log(QV_LOG_INFO, logPrefix(), " - Releasing Processed Buffer");
        releaseOnDestruction(m_processedBuffer, true, "m_processedBuffer");
    }
    zkRelease(m_decoderFlow2);
    zkRelease(m_decoderFlow1);
    zkRelease(m_resourceManager);
}

void zkBufferManager::releaseOnDestruction(void*& buffer, bool gpu, const char* name) {
    if (buffer == nullptr)
        return;
    const HRESULT result = releaseResource(buffer, gpu);
    // A destructor has no result to return, so a failed release is only logged and the remaining
    // buffers still get their turn.
    if (result < 0) {
        QvLogSite(__FILE__, "operator()")
            .log(QV_LOG_ERR, logPrefix(), "Impossible to release Resource : ", name, " : ",
                 qvUtils::getHRESULTerrorMessage(result));
    }
    buffer = nullptr;
}

qvUtf8String zkBufferManager::logPrefix() const {
    // The queue id is printed as a signed number, so one with all bits set shows as -1: with clip
    // 3, frame 120 and unique id 7 the prefix is "[Q-1C3#120I7] ".
    return "[Q" + std::to_string(static_cast<int64_t>(m_queueID)) + "C" + std::to_string(m_clipID) + "#" +
           std::to_string(m_frameIndex) + "I" + std::to_string(m_uniqueID) + "] ";
}

// Without the gpu flag the usage argument is ignored: the buffer is a plain CPU one, made without
// context or queue, even when the request itself runs on the GPU.
HRESULT zkBufferManager::createResource(void** buffer, uint32_t size, bool gpu, uint32_t usage) {
    if (m_resourceManager == nullptr)
        return E_POINTER;
    if (gpu)
        return m_resourceManager->CreateResource(m_context, m_commandQueue, size, m_resourceType, usage,
                                                 buffer);
    return m_resourceManager->CreateResource(nullptr, nullptr, size, brawBufferKind::kCpu,
                                             brawBufferUse::kCpuBuffer, buffer);
}

// The flag must be the one the buffer was created with, since it selects the resource type and the
// context named to the SDK.
HRESULT zkBufferManager::releaseResource(void* buffer, bool gpu) {
    if (m_resourceManager == nullptr)
        return E_POINTER;
    if (gpu)
        return m_resourceManager->ReleaseResource(m_context, m_commandQueue, buffer, m_resourceType);
    return m_resourceManager->ReleaseResource(nullptr, nullptr, buffer, brawBufferKind::kCpu);
}

// Makes sure the buffer holds at least the needed bytes. With a size of 1000, a need of 800 keeps
// the buffer, while a need of 1200 releases it and creates one of 1200. The old contents are not
// carried over, so this must run before anything is written for the new frame.
QvResult zkBufferManager::grow(void*& buffer, uint32_t& size, uint32_t needed, bool gpu, uint32_t usage,
                               const GrowTexts& texts, const char* functionName) {
    if (size >= needed)
        return QvResult::success();
    QvLogSite(__FILE__, functionName).log(QV_LOG_INFO, logPrefix(), texts.newBufferLine, size);
    if (buffer != nullptr) {
        const HRESULT result = releaseResource(buffer, gpu);
        // On a failed release the pointer and size stay as they were, so they still describe the
        // buffer that exists.
        if (result < 0)
            return failure(texts.releaseFailure, result);
        // Both are cleared before the creation: should that fail, the released buffer is not
        // mistaken for a usable one and is not released again.
        buffer = nullptr;
        size = 0;
    }
    const HRESULT result = createResource(&buffer, needed, gpu, usage);
    if (result < 0) {
        // Whatever a failed creation left in the pointer is discarded, so the destructor does not
        // try to release it.
        buffer = nullptr;
        return failure(texts.createFailure, result);
    }
    size = needed;
    return QvResult::success();
}

// Sizes the bit stream for this frame, grows the CPU buffer if needed and makes the job that reads
// into it. The job is given m_bitStream itself, so a later call that has to grow the buffer must
// not happen while the job is still using it.
QvResult zkBufferManager::createReadJob(IBlackmagicRawClipEx* clipEx, uint64_t frameIndex,
                                        IBlackmagicRawJob** job, bool& corrupted) {
    corrupted = false;
    uint32_t size = 0;
    HRESULT result = clipEx != nullptr ? clipEx->GetBitStreamSizeBytes(frameIndex, &size) : E_POINTER;
    if (result < 0) {
        // A null clip also ends up here and counts as corrupted. Failures further down leave the
        // flag false, so a caller can tell an unreadable frame from a lack of memory or a refused
        // job.
        corrupted = true;
        const qvUtf8String code = qvUtils::getHRESULTerrorMessage(result);
        // The SDK's generic message adds nothing to the text, so it is left out; any other message
        // is appended after a dash.
        return failure(code == "Unspecified error" ? "Frame seems to be corrupted"
                                                   : ("Frame seems to be corrupted - " + code).c_str());
    }
    QvLogSite(__FILE__, "createReadJob").log(QV_LOG_INFO, logPrefix(), " - bitStreamSizeBytes : ", size);
    const QvResult grown = grow(m_bitStream, m_bitStreamSize, size, false, brawBufferUse::kCpuBuffer,
                                {" - Allocating New Buffer for m_bitStream - Previous Size : ",
                                 "Impossible to Release current BitStream Resource - ",
                                 "Impossible to Create BitStream Resource - "},
                                "createReadJob");
    if (grown.isError)
        return grown;
    // The size passed is this frame's, not the buffer's: with 5000 bytes left from an earlier
    // frame and a need of 4000, the job gets 4000.
    result = clipEx->CreateJobReadFrame(frameIndex, m_bitStream, size, job);
    if (result < 0)
        return failure("Impossible to Create Job Read Frame - ", result);
    return QvResult::success();
}

// Writes the state that the decode and process steps later query for their sizes. The buffer is
// CPU memory on both pipelines; only the flow that measures and fills it differs.
QvResult zkBufferManager::populateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                                   IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                                   IBlackmagicRawFrameProcessingAttributes* frameAttributes) {
    uint32_t size = 0;
    HRESULT result =
        m_isGPUPipeline ? frameStateSize(m_decoderFlow2, &size) : frameStateSize(m_decoderFlow1, &size);
    if (result < 0)
        return failure(m_isGPUPipeline ? "Failed GPU GetFrameStateSizeBytes "
                                       : "Failed CPU GetFrameStateSizeBytes ",
                       result);
    QvLogSite(__FILE__, "populateFrameStateBuffer")
        .log(QV_LOG_INFO, logPrefix(), " - frameStateSizeBytes : ", size);
    const QvResult grown =
        grow(m_frameState, m_frameStateSize, size, false, brawBufferUse::kCpuBuffer,
             {" - Allocating New Buffer for m_frameState - Previous Size : ",
              "Failed Releasing CPU Resource FrameState ", "Failed Creating CPU Resource FrameState "},
             "populateFrameStateBuffer");
    if (grown.isError)
        return grown;
    // The same flow that reported the size has to fill the buffer, hence the same choice as above.
    result = m_isGPUPipeline
                 ? populate(m_decoderFlow2, frame, clipAttributes, frameAttributes, m_frameState, size)
                 : populate(m_decoderFlow1, frame, clipAttributes, frameAttributes, m_frameState, size);
    if (result < 0)
        return failure("Failed Populating FrameState Buffer ", result);
    return QvResult::success();
}

QvResult zkBufferManager::createDecodeJob(IBlackmagicRawJob** job) {
    uint32_t size = 0;
    // The size comes from the frame state, so populateFrameStateBuffer must have succeeded for
    // this frame first.
    HRESULT result = m_isGPUPipeline ? decodedSize(m_decoderFlow2, m_frameState, &size)
                                     : decodedSize(m_decoderFlow1, m_frameState, &size);
    if (result < 0)
        return failure("Failed GetDecodedSizeBytes ", result);
    QvLogSite(__FILE__, "createDecodeJob")
        .log(QV_LOG_INFO, logPrefix(), " - decodedBufferSizeBytes : ", size);
    // One size describes both the CPU and the GPU decoded buffer, so they are replaced together,
    // and grow, which handles a single buffer, is not used.
    if (m_decodedBufferSize < size) {
        QvLogSite(__FILE__, "createDecodeJob")
            .log(QV_LOG_INFO, logPrefix(),
                 " - Allocating New Buffer for m_decodedBuffer - PreviousSize : ", m_decodedBufferSize);
        if (m_decodedBufferCPU != nullptr) {
            result = releaseResource(m_decodedBufferCPU, false);
            if (result < 0)
                return failure("Failed Releasing CPU Resource ", result);
            m_decodedBufferCPU = nullptr;
            // Zeroed as soon as one buffer of the pair is gone: if a later step fails, the next
            // call comes back into this block instead of using half a pair.
            m_decodedBufferSize = 0;
        }
        if (m_isGPUPipeline) {
            QvLogSite(__FILE__, "createDecodeJob")
                .log(QV_LOG_INFO, logPrefix(), " - Allocating New Buffer for m_decodedBufferGPU too");
            if (m_decodedBufferGPU != nullptr) {
                result = releaseResource(m_decodedBufferGPU, true);
                if (result < 0)
                    return failure("Failed Releasing GPU Resource ", result);
                m_decodedBufferGPU = nullptr;
                m_decodedBufferSize = 0;
            }
        }
        result = createResource(&m_decodedBufferCPU, size, false, brawBufferUse::kCpuBuffer);
        if (result < 0) {
            m_decodedBufferCPU = nullptr;
            return failure("Failed Creating CPU Resource ", result);
        }
        if (m_isGPUPipeline) {
            // Filled later by createProcessJobGPU, which copies the decoded bytes into it.
            result = createResource(&m_decodedBufferGPU, size, true, brawBufferUse::kDecodedOnGpu);
            if (result < 0) {
                m_decodedBufferGPU = nullptr;
                return failure("Failed Creating GPU Resource ", result);
            }
        }
        // Recorded only once every buffer needed exists. If the GPU creation fails, the size is
        // still 0, so the next call releases the CPU buffer just made and starts over.
        m_decodedBufferSize = size;
    }
    // Both flows decode into the CPU buffer; the GPU one is not touched here.
    result = m_isGPUPipeline
                 ? createDecode(m_decoderFlow2, m_frameState, m_bitStream, m_decodedBufferCPU, job)
                 : createDecode(m_decoderFlow1, m_frameState, m_bitStream, m_decodedBufferCPU, job);
    if (result < 0)
        return failure("Failed Created Job Decode ", result);
    return QvResult::success();
}

QvResult zkBufferManager::createProcessJob(IBlackmagicRawJob** job) {
    return m_isGPUPipeline ? createProcessJobGPU(job) : createProcessJobCPU(job);
}

// Makes the process job on CPU memory. It does not use grow, because the current buffer may be the
// caller's: that one must not be released and should survive a failed allocation.
QvResult zkBufferManager::createProcessJobCPU(IBlackmagicRawJob** job) {
    if (m_decoderFlow1 == nullptr)
        return failure("Failed GetProcessedSizeBytes ", E_POINTER);
    uint32_t size = 0;
    HRESULT result = m_decoderFlow1->GetProcessedSizeBytes(m_frameState, &size);
    if (result < 0)
        return failure("Failed GetProcessedSizeBytes ", result);
    QvLogSite(__FILE__, "createProcessJob")
        .log(QV_LOG_INFO, logPrefix(), " - CPU processedBufferSizeBytes : ", size);
    if (m_processedBufferSize < size) {
        const uint32_t previousSize = m_processedBufferSize;
        QvLogSite(__FILE__, "createProcessJob")
            .log(QV_LOG_INFO, logPrefix(),
                 " - Allocating New CPU Buffer for m_processedBuffer - Previous Size : ", previousSize);
        // Only a buffer created here is released. The caller's is skipped and simply replaced
        // further down.
        if (m_processedBuffer != nullptr && m_processedBufferOwned) {
            result = releaseResource(m_processedBuffer, false);
            if (result < 0)
                return failure("Failed Releasing CPU ProcessedBuffer Resource ", result);
            m_processedBuffer = nullptr;
            m_processedBufferSize = 0;
        }
        // A local pointer receives the new buffer, so when creation fails a caller's buffer and
        // its size remain in place.
        void* created = nullptr;
        result = createResource(&created, size, false, brawBufferUse::kCpuBuffer);
        if (result < 0)
            return failure("Failed Creating CPU ProcessedBuffer Resource ", result);
        // Tells the caller that its buffer was too small, for example 1000 bytes where 1200 are
        // needed, and that the image will therefore not be in it.
        if (!m_processedBufferOwned) {
            QvLogSite(__FILE__, "createProcessJob")
                .log(QV_LOG_WARN, logPrefix(), " - Allocated CPU Buffer was size : ", previousSize,
                     " But needed size is : ", size);
        }
        m_processedBuffer = created;
        m_processedBufferSize = size;
        // From here on the destructor and the next growth release this buffer.
        m_processedBufferOwned = true;
    }
    // The LUT pointer is null unless fillLut3DBuffersFromClipProcessing has stored one, so that
    // call has to come before this one for a LUT to be passed.
    result = m_decoderFlow1->CreateJobProcess(m_frameState, m_decodedBufferCPU, m_processedBuffer,
                                              m_post3DLUTBufferCPU, job);
    if (result < 0)
        return failure("Failed Creating CPU Process Job", result);
    return QvResult::success();
}

// Makes the process job on GPU memory in three stages: size the working and processed buffers,
// copy the decoded bytes over from the CPU, then create the job on the copies.
QvResult zkBufferManager::createProcessJobGPU(IBlackmagicRawJob** job) {
    if (m_decoderFlow2 == nullptr)
        return failure("Failed GPU GetProcessedSizeBytes ", E_POINTER);
    uint32_t processedSize = 0;
    HRESULT result = m_decoderFlow2->GetProcessedSizeBytes(m_frameState, &processedSize);
    if (result < 0)
        return failure("Failed GPU GetProcessedSizeBytes ", result);
    uint32_t workingSize = 0;
    result = m_decoderFlow2->GetWorkingSizeBytes(m_frameState, &workingSize);
    if (result < 0)
        return failure("Failed GPU GetWorkingSizeBytes ", result);
    QvLogSite(__FILE__, "createProcessJob")
        .log(QV_LOG_INFO, logPrefix(), " - GPU workingBufferSizeBytes : ", workingSize);
    QvResult grown =
        grow(m_workingBuffer, m_workingBufferSize, workingSize, true, brawBufferUse::kGpuWork,
             {" - Allocating New GPU Buffer for m_workingBuffer - Previous Size : ",
              "Failed Releasing GPU WorkingBuffer Resource ", "Failed Creating GPU WorkingBuffer Resource "},
             "createProcessJob");
    if (grown.isError)
        return grown;
    QvLogSite(__FILE__, "createProcessJob")
        .log(QV_LOG_INFO, logPrefix(), " - GPU processedBufferSizeBytes : ", processedSize);
    // grow releases any non-null buffer it replaces, so the caller's pointer has to be dropped
    // before the call below.
    if (m_processedBufferSize < processedSize && !m_processedBufferOwned) {
        // The caller's buffer is never released: it is only replaced.
        m_processedBuffer = nullptr;
    }
    grown = grow(m_processedBuffer, m_processedBufferSize, processedSize, true, brawBufferUse::kGpuWork,
                 {" - Allocating New GPU Buffer for m_processedBuffer - Previous Size : ",
                  "Failed Releasing GPU ProcessedBuffer Resource ",
                  "Failed Creating GPU ProcessedBuffer Resource "},
                 "createProcessJob");
    if (grown.isError)
        return grown;
    m_processedBufferOwned = true;
    uint32_t decodedSizeBytes = 0;
    // Asked again because m_decodedBufferSize is the buffer's capacity, which may come from a
    // larger earlier frame; only this frame's bytes need copying.
    result = m_decoderFlow2->GetDecodedSizeBytes(m_frameState, &decodedSizeBytes);
    if (result < 0)
        return failure("Failed GPU GetDecodedSizeBytes ", result);
    // The copy is requested while the job is being made, not when it runs. The decode job must
    // therefore have completed before createProcessJob is called on this pipeline, or the copy
    // would take bytes that are not yet decoded.
    result =
        m_resourceManager->CopyResource(m_context, m_commandQueue, m_decodedBufferCPU, brawBufferKind::kCpu,
                                        m_decodedBufferGPU, m_resourceType, decodedSizeBytes, true);
    if (result < 0)
        return failure("Failed Copying DecodedBuffer Resource from CPU to GPU ", result);
    result = m_decoderFlow2->CreateJobProcess(m_context, m_commandQueue, m_frameState, m_decodedBufferGPU,
                                              m_workingBuffer, m_processedBuffer, m_post3DLUTBufferGPU, job);
    if (result < 0)
        return failure("Failed Creating GPU Process Job ", result);
    return QvResult::success();
}

// Call it before createProcessJob, which is where the pointer is handed to the SDK. The buffer
// argument is dereferenced unchecked, and the size must be the real capacity, because it alone
// decides whether the frame fits.
void* zkBufferManager::setAllocatedProcessedBuffer(void** buffer, size_t size) {
    QvLogSite(__FILE__, "setAllocatedProcessedBuffer")
        .log(QV_LOG_INFO, logPrefix(), " - Processed Buffer should not be released");
    m_processedBufferOwned = false;
    m_processedBuffer = *buffer;
    m_processedBufferSize = static_cast<uint32_t>(size);
    return *buffer;
}

QvResult
zkBufferManager::fillLut3DBuffersFromClipProcessing(IBlackmagicRawClipProcessingAttributes* clipAttributes) {
    if (clipAttributes == nullptr)
        return failure("Impossible to get Post3DLUT if clipAttrs is nullptr");
    zkComPtr<IBlackmagicRawPost3DLUT> lut;
    HRESULT result = clipAttributes->GetPost3DLUT(lut.out());
    if (result < 0)
        return failure("Failed Getting Post3DLUT ", result);
    // A clip without a LUT is a success, and the LUT pointers keep the values they had.
    if (!lut)
        return QvResult::success();
    // Without a command queue the GPU resource is not requested, and only the CPU pointer below is
    // filled.
    if (m_isGPUPipeline && m_commandQueue != nullptr) {
        uint32_t type = 0;
        result = lut->GetResourceGPU(m_context, m_commandQueue, &type, &m_post3DLUTBufferGPU);
        if (result < 0)
            return failure("Failed Getting GPU Resource ", result);
        // A mismatch is only logged: the pointer stays stored and the call goes on.
        if (type != m_resourceType) {
            QvLogSite(__FILE__, "fillLut3DBuffersFromClipProcessing")
                .log(QV_LOG_ERR, logPrefix(),
                     "Error : Post3D Lut Resource Type is different than Request resource Type");
        }
    }
    // Fetched on the GPU pipeline too, so a failure here fails the call even when the GPU resource
    // was obtained.
    result = lut->GetResourceCPU(&m_post3DLUTBufferCPU);
    if (result < 0)
        return failure("Failed Getting CPU Resource ", result);
    return QvResult::success();
}

// Hands out m_processedBuffer itself without copying, so the pointer can go stale once a later
// frame makes that buffer grow or this object is destroyed. A request that keeps its final image
// on the GPU gets an error, and the caller's pointer is not written.
QvResult zkBufferManager::convertFinalProcessedBufferToCPU(void** buffer) {
    if (m_finalImageOnGPU)
        return failure("Not Implemented");
    *buffer = m_processedBuffer;
    return QvResult::success();
}

// The new buffer is not remembered by this object, so the destructor will not release it. The
// caller has to give it back through releaseCPUBuffer while this object still exists.
QvResult zkBufferManager::allocateCPUBuffer(void** buffer, uint32_t size) {
    const HRESULT result = createResource(buffer, size, false, brawBufferUse::kCpuBuffer);
    if (result < 0)
        return failure("Failed Creating CPU Buffer ", result);
    return QvResult::success();
}

// Meant for buffers from allocateCPUBuffer, as the release names the CPU type. Null is an error
// here rather than a no-op, and the caller's pointer keeps its old value after a successful
// release, so it must not be used or released again.
QvResult zkBufferManager::releaseCPUBuffer(void** buffer) {
    if (buffer == nullptr || *buffer == nullptr)
        return failure("Failed Releasing CPU Buffer, cpuBuffer arg is nullptr");
    const HRESULT result = releaseResource(*buffer, false);
    if (result < 0)
        return failure("Failed Releasing CPU Buffer ", result);
    return QvResult::success();
}
