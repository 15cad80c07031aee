/*
 * Opens clips and hands out the codec's helper objects: configuration, decoder flow and tone
 * curves. Codec creates one CodecCore and shares it with each helper, so the core outlives the
 * Codec for as long as a helper remains. Opening a clip adds its tone curves to the core, which is
 * where ToneCurve looks them up. In DecoderFlow1 a frame state buffer has to be populated before
 * the decoded and processed size queries and the job calls accept it. OpenClip takes its injected
 * failures through the clip's spec, while the other calls that can be made to fail ask the
 * Recorder directly.
 */
#include "StandinCodec.h"

#include "StandinClip.h"
#include "StandinJobs.h"
#include "StandinPattern.h"

#include <cstring>

namespace braw_standin {

namespace {

// Uses the Recorder alone, whereas ClipSpec::failure also searches the clip file. Callers take
// S_OK to mean that nothing is injected.
HRESULT injected(const char* call) {
    return Recorder::instance().failureFor(call);
}

// The populated frame state of a buffer; null for any other buffer.
const FrameState* stateOf(void* frameState) {
    return FrameState::from(frameState);
}

} // namespace

// Opening the same clip twice appends its curves twice; GetToneCurve stops at the first match. The
// camera type is stored beside each curve because ToneCurveSpec has none. The lock guards the list
// against a GetToneCurve on another thread.
void CodecCore::addCurves(const ClipSpec& spec) {
    std::lock_guard<std::mutex> lock(curvesMutex);
    for (const ToneCurveSpec& curve : spec.toneCurves)
        curves.emplace_back(spec.cameraType, curve);
}

Codec::Codec() : Object("Codec", IID_IBlackmagicRaw), m_core(std::make_shared<CodecCore>()) {}

HRESULT Codec::OpenClip(BrawStringRef fileName, IBlackmagicRawClip** clip) {
    if (fileName == nullptr || clip == nullptr)
        return E_POINTER;
    std::shared_ptr<const ClipSpec> spec = ClipSpec::load(fileName->text);
    if (spec == nullptr)
        return E_FAIL;
    const HRESULT failure = spec->failure("OpenClip");
    if (failure != S_OK)
        return failure;
    // Comes after the failure check, so a clip that is refused adds no curves.
    m_core->addCurves(*spec);
    *clip = new Clip(spec, m_core->engine);
    return S_OK;
}

// The geometry is required but neither applied nor passed on: the clip is opened just as by
// OpenClip.
HRESULT Codec::OpenClipWithGeometry(BrawStringRef fileName, IBlackmagicRawClipGeometry* geometry,
                                    IBlackmagicRawClip** clip) {
    if (geometry == nullptr)
        return E_POINTER;
    return OpenClip(fileName, clip);
}

HRESULT Codec::SetCallback(IBlackmagicRawCallback* callback) {
    const HRESULT failure = injected("SetCallback");
    if (failure != S_OK)
        return failure;
    m_core->engine->setCallback(callback);
    return S_OK;
}

// The flush runs before the injected failure is looked up, so the engine is flushed even when the
// call reports a failure. An injected code hides the real result.
HRESULT Codec::FlushJobs() {
    const HRESULT result = m_core->engine->flush();
    const HRESULT failure = injected("FlushJobs");
    return failure != S_OK ? failure : result;
}

// Every successful query creates a new object over the same core. The cast to the interface comes
// before the pointer is stored as void*, because the caller converts it back to that interface
// type and a base class may sit at a different address. An injected failure or an unknown id
// leaves the output unwritten.
HRESULT Codec::queryOther(const BrawIID& iid, void** out) {
    if (iid == IID_IBlackmagicRawConfiguration) {
        if (const HRESULT failure = injected("QueryConfiguration"); failure != S_OK)
            return failure;
        *out = static_cast<IBlackmagicRawConfiguration*>(new Configuration(m_core));
        return S_OK;
    }
    if (iid == IID_IBlackmagicRawConfigurationEx) {
        if (const HRESULT failure = injected("QueryConfigurationEx"); failure != S_OK)
            return failure;
        *out = static_cast<IBlackmagicRawConfigurationEx*>(new ConfigurationEx(m_core));
        return S_OK;
    }
    if (iid == IID_IBlackmagicRawManualDecoderFlow1) {
        if (const HRESULT failure = injected("QueryManualDecoderFlow1"); failure != S_OK)
            return failure;
        *out = static_cast<IBlackmagicRawManualDecoderFlow1*>(new DecoderFlow1(m_core));
        return S_OK;
    }
    if (iid == IID_IBlackmagicRawToneCurve) {
        if (const HRESULT failure = injected("QueryToneCurve"); failure != S_OK)
            return failure;
        *out = static_cast<IBlackmagicRawToneCurve*>(new ToneCurve(m_core));
        return S_OK;
    }
    return E_NOINTERFACE;
}

Configuration::Configuration(std::shared_ptr<CodecCore> core)
    : Object("Configuration", IID_IBlackmagicRawConfiguration), m_core(std::move(core)) {}

// The call is recorded before the verdict, so refused pipelines show up in the record too. Nothing
// is stored: GetPipeline answers with the CPU pipeline whatever was asked for here.
HRESULT Configuration::SetPipeline(uint32_t pipeline, void* context, void* commandQueue) {
    Recorder::instance().record("Configuration.SetPipeline " + fourCCText(pipeline));
    return pipeline == brawPipeline::kCpu ? S_OK : E_FAIL;
}

HRESULT Configuration::GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) {
    if (pipeline == nullptr)
        return E_POINTER;
    *pipeline = brawPipeline::kCpu;
    if (context != nullptr)
        *context = nullptr;
    if (commandQueue != nullptr)
        *commandQueue = nullptr;
    return S_OK;
}

HRESULT Configuration::IsPipelineSupported(uint32_t pipeline, bool* supported) {
    return answer(injected("IsPipelineSupported"), supported, pipeline == brawPipeline::kCpu);
}

HRESULT Configuration::GetCPUThreads(uint32_t* threadCount) {
    return answer(injected("GetCPUThreads"), threadCount, 1u);
}

HRESULT Configuration::GetMaxCPUThreadCount(uint32_t* threadCount) {
    return answer(injected("GetMaxCPUThreadCount"), threadCount, 1u);
}

HRESULT Configuration::GetWriteMetadataPerFrame(bool* writePerFrame) {
    return answer(injected("GetWriteMetadataPerFrame"), writePerFrame, false);
}

HRESULT Configuration::SetFromDevice(IBlackmagicRawPipelineDevice* device) {
    if (device == nullptr)
        return E_POINTER;
    Recorder::instance().record("Configuration.SetFromDevice");
    uint32_t pipeline = 0;
    device->GetPipeline(&pipeline, nullptr, nullptr);
    return pipeline == brawPipeline::kCpu ? S_OK : E_FAIL;
}

HRESULT Configuration::GetVersion(BrawStringRef* version) {
    return handOut(injected("GetVersion"), version, [] { return BrawStringCreate("Stand-in 1.0"); });
}

HRESULT Configuration::GetCameraSupportVersion(BrawStringRef* version) {
    return handOut(injected("GetCameraSupportVersion"), version,
                   [] { return BrawStringCreate("Stand-in cameras 1.0"); });
}

ConfigurationEx::ConfigurationEx(std::shared_ptr<CodecCore> core)
    : Object("ConfigurationEx", IID_IBlackmagicRawConfigurationEx), m_core(std::move(core)) {}

// The manager gets no core, and a block is not tied to a manager: one made through one object can
// be released through another.
HRESULT ConfigurationEx::GetResourceManager(IBlackmagicRawResourceManager** resourceManager) {
    if (resourceManager == nullptr)
        return E_POINTER;
    if (const HRESULT failure = injected("GetResourceManager"); failure != S_OK)
        return failure;
    *resourceManager = new ResourceManager();
    return S_OK;
}

ResourceManager::ResourceManager() : Object("ResourceManager", IID_IBlackmagicRawResourceManager) {}

// The memory comes zeroed, and a size of 0 still allocates one byte. An attempt is recorded with
// its requested size even if an injected failure or a kind other than CPU then refuses it.
HRESULT ResourceManager::CreateResource(void* context, void* commandQueue, uint32_t sizeBytes, uint32_t type,
                                        uint32_t usage, void** resource) {
    if (resource == nullptr)
        return E_POINTER;
    Recorder::instance().record("ResourceManager.CreateResource " + std::to_string(sizeBytes));
    if (const HRESULT failure = injected("CreateResource"); failure != S_OK)
        return failure;
    if (type != brawBufferKind::kCpu)
        return E_INVALIDARG;
    *resource = new (std::nothrow) uint8_t[sizeBytes > 0 ? sizeBytes : 1]();
    return *resource != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Takes only blocks from CreateResource, whose new uint8_t[] the delete[] here matches. When the
// call fails, the block is not freed and still belongs to the caller.
HRESULT ResourceManager::ReleaseResource(void* context, void* commandQueue, void* resource, uint32_t type) {
    if (resource == nullptr)
        return E_POINTER;
    Recorder::instance().record("ResourceManager.ReleaseResource");
    if (const HRESULT failure = injected("ReleaseResource"); failure != S_OK)
        return failure;
    if (type != brawBufferKind::kCpu)
        return E_INVALIDARG;
    delete[] static_cast<uint8_t*>(resource);
    return S_OK;
}

// Copies at once whatever copyAsync says. The ranges must not overlap, as memcpy requires, and
// both must hold sizeBytes, since neither length is known here.
HRESULT ResourceManager::CopyResource(void* context, void* commandQueue, void* source, uint32_t sourceType,
                                      void* destination, uint32_t destinationType, uint32_t sizeBytes,
                                      bool copyAsync) {
    if (source == nullptr || destination == nullptr)
        return E_POINTER;
    if (sourceType != brawBufferKind::kCpu || destinationType != brawBufferKind::kCpu)
        return E_INVALIDARG;
    std::memcpy(destination, source, sizeBytes);
    return S_OK;
}

DecoderFlow1::DecoderFlow1(std::shared_ptr<CodecCore> core)
    : Object("ManualDecoderFlow1", IID_IBlackmagicRawManualDecoderFlow1), m_core(std::move(core)) {}

// Only the presence of the two attribute sets is used, and only for the record: with clip
// attributes alone the entry ends in "clip:1 frame:0".
HRESULT DecoderFlow1::PopulateFrameStateBuffer(IBlackmagicRawFrame* frame,
                                               IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                               IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                               void* frameState, uint32_t frameStateSizeBytes) {
    if (frame == nullptr || frameState == nullptr)
        return E_POINTER;
    Recorder::instance().record(std::string("ManualDecoderFlow1.PopulateFrameStateBuffer clip:") +
                                (clipAttributes != nullptr ? "1" : "0") +
                                " frame:" + (frameAttributes != nullptr ? "1" : "0"));
    if (const HRESULT failure = injected("PopulateFrameStateBuffer"); failure != S_OK)
        return failure;
    const Frame* standinFrame = dynamic_cast<const Frame*>(frame);
    if (standinFrame == nullptr || frameStateSizeBytes < sizeof(FrameState))
        return E_INVALIDARG;
    const FrameState state = standinFrame->state();
    std::memcpy(frameState, &state, sizeof(state));
    return S_OK;
}

HRESULT DecoderFlow1::GetFrameStateSizeBytes(uint32_t* sizeBytes) {
    return answer(injected("GetFrameStateSizeBytes"), sizeBytes, static_cast<uint32_t>(sizeof(FrameState)));
}

// Counts two bytes for each pixel: a state of 8 by 4 gives 64.
HRESULT DecoderFlow1::GetDecodedSizeBytes(void* frameState, uint32_t* sizeBytes) {
    const FrameState* state = stateOf(frameState);
    if (state == nullptr)
        return E_INVALIDARG;
    return answer(injected("GetDecodedSizeBytes"), sizeBytes, state->width * state->height * 2);
}

// Depends on the format in the state: 8 by 4 at 4 bytes per pixel gives 128.
HRESULT DecoderFlow1::GetProcessedSizeBytes(void* frameState, uint32_t* sizeBytes) {
    const FrameState* state = stateOf(frameState);
    if (state == nullptr)
        return E_INVALIDARG;
    return answer(injected("GetProcessedSizeBytes"), sizeBytes,
                  state->width * state->height * formatLayout(state->format).bytesPerPixel());
}

// The bit stream has to be there but is not handed to the job, which gets the engine, the frame
// state and the output buffer. A buffer that was never populated gives E_POINTER here, while the
// size queries answer E_INVALIDARG.
HRESULT DecoderFlow1::CreateJobDecode(void* frameState, void* bitStream, void* decodedBuffer,
                                      IBlackmagicRawJob** job) {
    const FrameState* state = stateOf(frameState);
    if (state == nullptr || bitStream == nullptr || decodedBuffer == nullptr || job == nullptr)
        return E_POINTER;
    if (const HRESULT failure = injected("CreateJobDecode"); failure != S_OK)
        return failure;
    *job = new DecodeJob(m_core->engine, *state, decodedBuffer);
    return S_OK;
}

// The decoded buffer is only tested for null, and post3DLUTBuffer may be null because it is not
// used; the job gets the state and the output buffer.
HRESULT DecoderFlow1::CreateJobProcess(void* frameState, void* decodedBuffer, void* processedBuffer,
                                       void* post3DLUTBuffer, IBlackmagicRawJob** job) {
    const FrameState* state = stateOf(frameState);
    if (state == nullptr || decodedBuffer == nullptr || processedBuffer == nullptr || job == nullptr)
        return E_POINTER;
    if (const HRESULT failure = injected("CreateJobProcess"); failure != S_OK)
        return failure;
    *job = new ProcessJob(m_core->engine, *state, processedBuffer);
    return S_OK;
}

ToneCurve::ToneCurve(std::shared_ptr<CodecCore> core)
    : Object("ToneCurve", IID_IBlackmagicRawToneCurve), m_core(std::move(core)) {}

// All outputs are required. They are written only on a match of camera type, gamma and generation
// together; without one they stay as they were and the result is E_INVALIDARG.
HRESULT ToneCurve::GetToneCurve(BrawStringRef cameraType, BrawStringRef gamma, uint16_t colorScienceGen,
                                float* contrast, float* saturation, float* midpoint, float* highlights,
                                float* shadows, float* blackLevel, float* whiteLevel,
                                uint16_t* videoBlackLevel) {
    if (cameraType == nullptr || gamma == nullptr || contrast == nullptr || saturation == nullptr ||
        midpoint == nullptr || highlights == nullptr || shadows == nullptr || blackLevel == nullptr ||
        whiteLevel == nullptr || videoBlackLevel == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_core->curvesMutex);
    for (const auto& [camera, curve] : m_core->curves) {
        if (camera != cameraType->text || curve.gamma != gamma->text ||
            curve.colorScienceGen != colorScienceGen)
            continue;
        float* const outputs[7] = {contrast, saturation, midpoint,  highlights,
                                   shadows,  blackLevel, whiteLevel};
        for (int i = 0; i < 7; ++i)
            *outputs[i] = curve.values[i];
        *videoBlackLevel = curve.videoBlackLevel;
        return S_OK;
    }
    return E_INVALIDARG;
}

} // namespace braw_standin
