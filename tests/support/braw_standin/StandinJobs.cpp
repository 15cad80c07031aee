/*
 * Holds the work that the engine's thread performs and the objects its callbacks receive. A job is
 * created, given user data and submitted once; its run() then fills the caller's buffer or writes
 * a file and reports through the callback, if one is set. Read jobs deliver a Frame, whose state()
 * fixes the size and format that decode and process jobs later work from. Injected failures come
 * from the clip's spec, or from the Recorder for jobs and images without one.
 */
#include "StandinJobs.h"

#include "StandinAttributes.h"
#include "StandinMetadata.h"
#include "StandinPattern.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace braw_standin {

namespace {

const float kTrimProgressSteps[] = {0.25f, 0.5f, 0.75f, 1.0f};

// Fills the buffer with patternByte values in the layout of the state's format. In a 4x2 image,
// x=1, y=1 is pixel 5; with three channels, channel 2 lands at index 2*8+5=21 when planar and
// 5*3+2=17 when interleaved. The index is then scaled by the channel's byte size.
void writePattern(const FrameState& state, void* buffer) {
    const FormatLayout layout = formatLayout(state.format);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint64_t pixels = uint64_t{state.width} * state.height;
    for (uint32_t y = 0; y < state.height; ++y) {
        for (uint32_t x = 0; x < state.width; ++x) {
            for (uint32_t c = 0; c < layout.channels; ++c) {
                const uint64_t pixel = uint64_t{y} * state.width + x;
                const uint64_t index = layout.planar ? c * pixels + pixel : pixel * layout.channels + c;
                uint8_t* target = out + index * layout.channelBytes;
                const uint8_t value = patternByte(x, y, c);
                if (layout.channelBytes == 1) {
                    *target = value;
                } else if (layout.channelBytes == 2) {
                    // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and
                    // 128 becomes 0x8080, the same in either byte order.
                    const uint16_t wide = static_cast<uint16_t>(value * 257);
                    std::memcpy(target, &wide, 2);
                } else {
                    // Maps 0 to 255 onto 0.0 to 1.0. Copying the bytes avoids any alignment demand
                    // on the caller's buffer.
                    const float real = value / 255.0f;
                    std::memcpy(target, &real, 4);
                }
            }
        }
    }
}

} // namespace

// A non-null buffer must be large enough for a FrameState, because its magic is read before
// anything is known about it.
const FrameState* FrameState::from(const void* buffer) {
    const FrameState* state = static_cast<const FrameState*>(buffer);
    return state != nullptr && state->magic == kMagic ? state : nullptr;
}

Job::Job(std::string name, std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec)
    : Object(std::move(name), IID_IBlackmagicRawJob), m_spec(std::move(spec)), m_engine(std::move(engine)) {}

// The narrower key wins: for a read job "ReadJob.Submit" is tried before "Submit".
HRESULT Job::failure(const std::string& call) const {
    for (const std::string& key : {m_name + "." + call, call}) {
        const HRESULT injected =
            m_spec != nullptr ? m_spec->failure(key) : Recorder::instance().failureFor(key);
        if (injected != S_OK)
            return injected;
    }
    return S_OK;
}

// Asks for the job-specific key alone, without the fallback of failure(). Jobs without a spec,
// such as decode and process jobs, are therefore never held back by the engine.
HRESULT Job::flushFailure() const {
    return m_spec != nullptr ? m_spec->failure(m_name + ".FlushJobs") : S_OK;
}

// An injected failure returns before the job is marked, so it may be submitted again; after a
// successful submission a second one fails.
HRESULT Job::Submit() {
    const HRESULT injected = failure("Submit");
    if (injected != S_OK)
        return injected;
    // The local shared pointer keeps the engine alive until submit() has returned.
    std::shared_ptr<Engine> engine = m_engine.lock();
    if (engine == nullptr || m_submitted)
        return E_FAIL;
    m_submitted = true;
    engine->submit(this);
    return S_OK;
}

HRESULT Job::SetUserData(void* userData) {
    const HRESULT injected = failure("SetUserData");
    if (injected != S_OK)
        return injected;
    // Stored as a bare pointer; the job neither frees it nor looks into it.
    m_userData = userData;
    return S_OK;
}

HRESULT Job::GetUserData(void** userData) {
    if (userData == nullptr)
        return E_POINTER;
    const HRESULT injected = failure("GetUserData");
    if (injected != S_OK)
        return injected;
    *userData = m_userData;
    return S_OK;
}

ReadJob::ReadJob(std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec, uint64_t frameIndex,
                 void* bitStream, uint32_t bitStreamSize)
    : Job("ReadJob", std::move(engine), std::move(spec)), m_frameIndex(frameIndex), m_bitStream(bitStream),
      m_bitStreamSize(bitStreamSize) {}

void ReadJob::run(IBlackmagicRawCallback* callback) {
    const HRESULT injected = failure("ReadFrame");
    if (injected != S_OK) {
        if (callback != nullptr)
            callback->ReadComplete(this, injected, nullptr);
        return;
    }
    // Fills the bit stream with the low byte of the frame index, so frame 258 gives bytes of 2.
    // The caller's buffer must still exist when the worker gets here.
    std::memset(m_bitStream, static_cast<int>(m_frameIndex & 0xFF), m_bitStreamSize);
    Frame* frame = new Frame(m_spec, m_frameIndex);
    if (callback != nullptr)
        callback->ReadComplete(this, S_OK, frame);
    // Drops the job's own reference, so a callback that wants to keep the frame must call AddRef
    // on it.
    frame->Release();
}

TrimJob::TrimJob(std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec, std::string outputPath,
                 uint64_t first, uint64_t count)
    : Job("TrimJob", std::move(engine), std::move(spec)), m_outputPath(std::move(outputPath)), m_first(first),
      m_count(count) {}

// With a step of 10 ms, progress is reported after about 10, 20, 30 and 40 ms, and completion
// follows at least one more step after the write.
void TrimJob::run(IBlackmagicRawCallback* callback) {
    const std::chrono::milliseconds step(m_spec->trimStepMs);
    for (float progress : kTrimProgressSteps) {
        std::this_thread::sleep_for(step);
        if (callback != nullptr)
            callback->TrimProgress(this, progress);
    }
    HRESULT result = m_spec->trimResult;
    // A configured failure skips the write, so no trimmed file is produced by this job.
    if (result == S_OK && !m_spec->writeTrimmed(m_outputPath, m_first, m_count))
        result = E_FAIL;
    std::this_thread::sleep_for(step);
    if (callback != nullptr)
        callback->TrimComplete(this, result);
}

DecodeJob::DecodeJob(std::weak_ptr<Engine> engine, const FrameState& state, void* decoded)
    : Job("DecodeJob", std::move(engine), nullptr), m_state(state), m_decoded(decoded) {}

void DecodeJob::run(IBlackmagicRawCallback* callback) {
    uint8_t* out = static_cast<uint8_t*>(m_decoded);
    // Two bytes per pixel, so a 4x2 frame fills 16 bytes. The value i*3 wraps at 256: byte 86
    // holds 258-256=2.
    const uint64_t size = uint64_t{m_state.width} * m_state.height * 2;
    for (uint64_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(i * 3);
    if (callback != nullptr)
        callback->DecodeComplete(this, S_OK);
}

ProcessJob::ProcessJob(std::weak_ptr<Engine> engine, const FrameState& state, void* processed)
    : Job("ProcessJob", std::move(engine), nullptr), m_state(state), m_processed(processed) {}

// The image handed to the callback carries only the state; the pixels are in the buffer given to
// the job. As with frames, the callback must AddRef the image to keep it.
void ProcessJob::run(IBlackmagicRawCallback* callback) {
    writePattern(m_state, m_processed);
    ProcessedImage* image = new ProcessedImage(m_state);
    if (callback != nullptr)
        callback->ProcessComplete(this, S_OK, image);
    image->Release();
}

Frame::Frame(std::shared_ptr<const ClipSpec> spec, uint64_t frameIndex)
    : Object("Frame", IID_IBlackmagicRawFrame), m_spec(std::move(spec)), m_frameIndex(frameIndex) {}

HRESULT Frame::SetResourceFormat(uint32_t format) {
    const HRESULT injected = m_spec->failure("SetResourceFormat");
    if (injected != S_OK)
        return injected;
    // A layout with zero channels marks a format that cannot be written; the earlier format then
    // stays in force.
    if (formatLayout(format).channels == 0)
        return E_INVALIDARG;
    m_format = format;
    return S_OK;
}

HRESULT Frame::SetResolutionScale(uint32_t scale) {
    const HRESULT injected = m_spec->failure("SetResolutionScale");
    if (injected != S_OK)
        return injected;
    // Full resolution is accepted even if the clip does not list it, because state() falls back to
    // the clip's own size.
    if (scale != kBrawFullResolution && m_spec->resolutionForScale(scale) == nullptr)
        return E_INVALIDARG;
    m_scale = scale;
    return S_OK;
}

HRESULT Frame::GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) {
    return handOut(m_spec->failure("Frame.GetMetadataIterator"), iterator,
                   [this]() -> IBlackmagicRawMetadataIterator* {
                       return new MetadataIterator(m_spec, m_spec->frameMetadata);
                   });
}

HRESULT Frame::CloneFrameProcessingAttributes(IBlackmagicRawFrameProcessingAttributes** attributes) {
    return handOut(
        m_spec->failure("CloneFrameProcessingAttributes"), attributes,
        [this]() -> IBlackmagicRawFrameProcessingAttributes* { return new FrameAttributes(m_spec); });
}

// Reached only for interfaces other than the frame's own and IUnknown. Each successful query
// creates a new attributes object, with its own reference for the caller.
HRESULT Frame::queryOther(const BrawIID& iid, void** out) {
    if (!(iid == IID_IBlackmagicRawFrameProcessingAttributes))
        return E_NOINTERFACE;
    const HRESULT injected = m_spec->failure("Frame.QueryFrameProcessingAttributes");
    if (injected != S_OK)
        return injected;
    *out = static_cast<IBlackmagicRawFrameProcessingAttributes*>(new FrameAttributes(m_spec));
    return S_OK;
}

// Takes a snapshot: later changes of format or scale do not reach a state already returned.
FrameState Frame::state() const {
    FrameState state;
    state.magic = FrameState::kMagic;
    const ResolutionSpec* resolution = m_spec->resolutionForScale(m_scale);
    state.width = resolution != nullptr ? resolution->width : m_spec->width;
    state.height = resolution != nullptr ? resolution->height : m_spec->height;
    state.format = m_format;
    state.frameIndex = m_frameIndex;
    return state;
}

ProcessedImage::ProcessedImage(const FrameState& state)
    : Object("ProcessedImage", IID_IBlackmagicRawProcessedImage), m_state(state) {}

HRESULT ProcessedImage::GetWidth(uint32_t* width) {
    if (width == nullptr)
        return E_POINTER;
    const HRESULT injected = Recorder::instance().failureFor("Image.GetWidth");
    if (injected != S_OK)
        return injected;
    *width = m_state.width;
    return S_OK;
}

HRESULT ProcessedImage::GetHeight(uint32_t* height) {
    if (height == nullptr)
        return E_POINTER;
    *height = m_state.height;
    return S_OK;
}

HRESULT ProcessedImage::GetResourceType(uint32_t* type) {
    if (type == nullptr)
        return E_POINTER;
    *type = brawBufferKind::kCpu;
    return S_OK;
}

HRESULT ProcessedImage::GetResourceFormat(uint32_t* format) {
    if (format == nullptr)
        return E_POINTER;
    const HRESULT injected = Recorder::instance().failureFor("Image.GetResourceFormat");
    if (injected != S_OK)
        return injected;
    *format = m_state.format;
    return S_OK;
}

HRESULT ProcessedImage::GetResourceSizeBytes(uint32_t* sizeBytes) {
    if (sizeBytes == nullptr)
        return E_POINTER;
    *sizeBytes = m_state.width * m_state.height * formatLayout(m_state.format).bytesPerPixel();
    return S_OK;
}

} // namespace braw_standin
