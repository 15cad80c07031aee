/*
 * These classes form the object side of a codec whose work is done by one shared worker. The
 * codec, both configurations, the manual decoder and the tone curve lookup are separate objects
 * with their own reference counts, tied together by a shared CodecCore. Whichever of them lives
 * longest keeps the engine and the curve list alive. Jobs hold the engine weakly, so a job
 * submitted after the last core owner has gone fails instead of running.
 */
#pragma once

#include "StandinClipSpec.h"
#include "StandinEngine.h"
#include "StandinObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace braw_standin {

// What the codec's interfaces share: the worker and the tone curves of the clips it opened.
struct CodecCore {
    // Building a core starts the worker thread at once. When the last owner lets go, the engine's
    // destructor runs the jobs still waiting and joins the thread, so that last release must not
    // happen on the worker itself.
    std::shared_ptr<Engine> engine = std::make_shared<Engine>();
    // There is one curve list for the whole core, so reading it and adding to it both need this
    // lock.
    std::mutex curvesMutex;
    // A vector of pairs keeps insertion order and does not itself stop a camera type from
    // appearing twice.
    std::vector<std::pair<std::string, ToneCurveSpec>> curves; // camera type, curve

    void addCurves(const ClipSpec& spec);
};

// The codec: opens stand-in clip files; only the CPU pipeline exists, so the GPU decoder flow is
// not handed out.
class Codec : public Object<IBlackmagicRaw> {
public:
    Codec();

    HRESULT OpenClip(BrawStringRef fileName, IBlackmagicRawClip** clip) override;
    HRESULT OpenClipWithGeometry(BrawStringRef fileName, IBlackmagicRawClipGeometry* geometry,
                                 IBlackmagicRawClip** clip) override;
    HRESULT SetCallback(IBlackmagicRawCallback* callback) override;
    HRESULT FlushJobs() override;

protected:
    HRESULT queryOther(const BrawIID& iid, void** out) override;

private:
    // Shared, not owned alone: an object built on this core stays usable after the codec is
    // released.
    std::shared_ptr<CodecCore> m_core;
};

// Keeps no settings of its own; beyond the reference count its state is the shared core.
class Configuration : public Object<IBlackmagicRawConfiguration> {
public:
    explicit Configuration(std::shared_ptr<CodecCore> core);

    HRESULT SetPipeline(uint32_t pipeline, void* context, void* commandQueue) override;
    HRESULT GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) override;
    HRESULT IsPipelineSupported(uint32_t pipeline, bool* supported) override;
    HRESULT GetCPUThreads(uint32_t* threadCount) override;
    HRESULT GetMaxCPUThreadCount(uint32_t* threadCount) override;
    HRESULT GetWriteMetadataPerFrame(bool* writePerFrame) override;
    HRESULT SetFromDevice(IBlackmagicRawPipelineDevice* device) override;
    HRESULT GetVersion(BrawStringRef* version) override;
    HRESULT GetCameraSupportVersion(BrawStringRef* version) override;

private:
    std::shared_ptr<CodecCore> m_core;
};

class ConfigurationEx : public Object<IBlackmagicRawConfigurationEx> {
public:
    explicit ConfigurationEx(std::shared_ptr<CodecCore> core);

    HRESULT GetResourceManager(IBlackmagicRawResourceManager** resourceManager) override;

private:
    std::shared_ptr<CodecCore> m_core;
};

// CPU buffers only; creations and releases are recorded with their sizes.
class ResourceManager : public Object<IBlackmagicRawResourceManager> {
public:
    // Takes no core, so holding a resource manager does not keep the worker alive.
    ResourceManager();

    HRESULT CreateResource(void* context, void* commandQueue, uint32_t sizeBytes, uint32_t type,
                           uint32_t usage, void** resource) override;
    HRESULT ReleaseResource(void* context, void* commandQueue, void* resource, uint32_t type) override;
    HRESULT CopyResource(void* context, void* commandQueue, void* source, uint32_t sourceType,
                         void* destination, uint32_t destinationType, uint32_t sizeBytes,
                         bool copyAsync) override;
};

// Frame states, decoded images of two bytes per pixel and processed images in the patterns of
// StandinPattern.h.
class DecoderFlow1 : public Object<IBlackmagicRawManualDecoderFlow1> {
public:
    // The core held here keeps the engine alive for the jobs, which refer to it weakly.
    explicit DecoderFlow1(std::shared_ptr<CodecCore> core);

    // This comes first in the flow: the size and job calls take the frame state buffer, and
    // FrameState::from recognises one by its magic number.
    HRESULT PopulateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                     IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                     IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                     void* frameState, uint32_t frameStateSizeBytes) override;
    HRESULT GetFrameStateSizeBytes(uint32_t* sizeBytes) override;
    HRESULT GetDecodedSizeBytes(void* frameState, uint32_t* sizeBytes) override;
    HRESULT GetProcessedSizeBytes(void* frameState, uint32_t* sizeBytes) override;
    // The decode job keeps the raw buffer pointer, so decodedBuffer must stay valid until the job
    // has run.
    HRESULT CreateJobDecode(void* frameState, void* bitStream, void* decodedBuffer,
                            IBlackmagicRawJob** job) override;
    HRESULT CreateJobProcess(void* frameState, void* decodedBuffer, void* processedBuffer,
                             void* post3DLUTBuffer, IBlackmagicRawJob** job) override;

private:
    std::shared_ptr<CodecCore> m_core;
};

class ToneCurve : public Object<IBlackmagicRawToneCurve> {
public:
    explicit ToneCurve(std::shared_ptr<CodecCore> core);

    HRESULT GetToneCurve(BrawStringRef cameraType, BrawStringRef gamma, uint16_t colorScienceGen,
                         float* contrast, float* saturation, float* midpoint, float* highlights,
                         float* shadows, float* blackLevel, float* whiteLevel,
                         uint16_t* videoBlackLevel) override;

private:
    std::shared_ptr<CodecCore> m_core;
};

} // namespace braw_standin
