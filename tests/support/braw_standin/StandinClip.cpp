/*
 * Answers clip, resolution, audio and geometry calls from a ClipSpec that is shared and never
 * changed here. The objects a clip hands out hold the spec themselves, so they can outlive the
 * clip. Further interfaces are separate objects created in queryOther, and read and trim jobs
 * receive the clip's weak engine pointer. Most calls first ask the spec for an injected failure
 * under their own name, which lets a test break a single call.
 */
#include "StandinClip.h"

#include "StandinAttributes.h"
#include "StandinJobs.h"
#include "StandinMetadata.h"

#include <cstdlib>

namespace braw_standin {

namespace {

// The string is created inside the callback, so handOut decides whether one is made at all.
HRESULT answerString(const ClipSpec& spec, const char* call, BrawStringRef* out, const std::string& text) {
    return handOut(spec.failure(call), out, [&] { return BrawStringCreate(text.c_str()); });
}

} // namespace

// The engine is held weakly, so an open clip does not keep it alive.
Clip::Clip(std::shared_ptr<const ClipSpec> spec, std::weak_ptr<Engine> engine)
    : Object("Clip", IID_IBlackmagicRawClip), m_spec(std::move(spec)), m_engine(std::move(engine)) {}

HRESULT Clip::GetWidth(uint32_t* width) {
    return answer(m_spec->failure("GetWidth"), width, m_spec->width);
}

HRESULT Clip::GetHeight(uint32_t* height) {
    return answer(m_spec->failure("GetHeight"), height, m_spec->height);
}

HRESULT Clip::GetFrameRate(float* frameRate) {
    return answer(m_spec->failure("GetFrameRate"), frameRate, m_spec->frameRate);
}

HRESULT Clip::GetFrameCount(uint64_t* frameCount) {
    return answer(m_spec->failure("GetFrameCount"), frameCount, m_spec->frameCount);
}

HRESULT Clip::GetTimecodeForFrame(uint64_t frameIndex, BrawStringRef* timecode) {
    // Checked before the injected failure and the output pointer, so a bad index wins over both. A
    // clip of 24 frames accepts 0 to 23.
    if (frameIndex >= m_spec->frameCount)
        return E_INVALIDARG;
    return answerString(*m_spec, "GetTimecodeForFrame", timecode, m_spec->timecodeForFrame(frameIndex));
}

HRESULT Clip::GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) {
    return handOut(m_spec->failure("GetMetadataIterator"), iterator,
                   [this]() -> IBlackmagicRawMetadataIterator* {
                       return new MetadataIterator(m_spec, m_spec->metadata);
                   });
}

HRESULT Clip::GetMetadata(BrawStringRef key, Variant* value) {
    if (key == nullptr || value == nullptr)
        return E_POINTER;
    // A linear search in spec order: if a key occurs twice, the first entry answers. A key that is
    // not found gives E_INVALIDARG.
    for (const MetadataSpec& entry : m_spec->metadata) {
        if (entry.key == key->text)
            return MetadataIterator::fillVariant(entry, value);
    }
    return E_INVALIDARG;
}

HRESULT Clip::GetCameraType(BrawStringRef* cameraType) {
    return answerString(*m_spec, "GetCameraType", cameraType, m_spec->cameraType);
}

// Each call starts again from the spec's attributes, so sets made on one clone show up neither in
// another clone nor in the clip.
HRESULT Clip::CloneClipProcessingAttributes(IBlackmagicRawClipProcessingAttributes** attributes) {
    return handOut(
        m_spec->failure("CloneClipProcessingAttributes"), attributes,
        [this]() -> IBlackmagicRawClipProcessingAttributes* { return new ClipAttributes(m_spec); });
}

HRESULT Clip::GetSidecarFileAttached(bool* attached) {
    return answer(m_spec->failure("GetSidecarFileAttached"), attached, m_spec->sidecarAttached);
}

// The geometry only has to be non-null. The clone shares the same spec and therefore reports the
// same width, height and resolutions as the original.
HRESULT Clip::CloneWithGeometry(IBlackmagicRawClipGeometry* geometry, IBlackmagicRawClip** clip) {
    if (geometry == nullptr || clip == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("CloneWithGeometry");
    if (injected != S_OK)
        return injected;
    *clip = new Clip(m_spec, m_engine);
    return S_OK;
}

HRESULT Clip::CreateJobTrim(BrawStringRef fileName, uint64_t frameIndex, uint64_t frameCount,
                            IBlackmagicRawClipProcessingAttributes* clipAttributes,
                            IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                            IBlackmagicRawJob** job) {
    if (fileName == nullptr || job == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("CreateJobTrim");
    if (injected != S_OK)
        return injected;
    // Subtracting avoids the overflow that frameIndex + frameCount could hit, and the index test
    // before it keeps the subtraction from wrapping. In a 10-frame clip, index 8 allows a count of
    // 2 but not 3.
    if (frameCount == 0 || frameIndex >= m_spec->frameCount || frameCount > m_spec->frameCount - frameIndex)
        return E_INVALIDARG;
    *job = new TrimJob(m_engine, m_spec, fileName->text, frameIndex, frameCount);
    return S_OK;
}

// Returns a new object for each successful query, so two queries for the same interface give
// different pointers with separate state. The casts to the interface type matter because the
// caller reads the void pointer back as exactly that interface.
HRESULT Clip::queryOther(const BrawIID& iid, void** out) {
    if (iid == IID_IBlackmagicRawClipEx) {
        const HRESULT injected = m_spec->failure("QueryClipEx");
        if (injected != S_OK)
            return injected;
        *out = static_cast<IBlackmagicRawClipEx*>(new ClipEx(m_spec, m_engine));
        return S_OK;
    }
    if (iid == IID_IBlackmagicRawClipResolutions) {
        const HRESULT injected = m_spec->failure("QueryResolutions");
        if (injected != S_OK)
            return injected;
        *out = static_cast<IBlackmagicRawClipResolutions*>(new ClipResolutions(m_spec));
        return S_OK;
    }
    // A clip without audio falls through to E_NOINTERFACE. ClipAudio depends on this test, as it
    // reads the audio settings without checking them.
    if (iid == IID_IBlackmagicRawClipAudio && m_spec->audio) {
        *out = static_cast<IBlackmagicRawClipAudio*>(new ClipAudio(m_spec));
        return S_OK;
    }
    // Fresh attributes straight from the spec, just as CloneClipProcessingAttributes gives, but
    // without its injected failure.
    if (iid == IID_IBlackmagicRawClipProcessingAttributes) {
        *out = static_cast<IBlackmagicRawClipProcessingAttributes*>(new ClipAttributes(m_spec));
        return S_OK;
    }
    if (iid == IID_IBlackmagicRawFrameProcessingAttributes) {
        *out = static_cast<IBlackmagicRawFrameProcessingAttributes*>(new FrameAttributes(m_spec));
        return S_OK;
    }
    return E_NOINTERFACE;
}

ClipEx::ClipEx(std::shared_ptr<const ClipSpec> spec, std::weak_ptr<Engine> engine)
    : Object("ClipEx", IID_IBlackmagicRawClipEx), m_spec(std::move(spec)), m_engine(std::move(engine)) {}

// Uses the same spec function as CreateJobReadFrame, so a buffer of the size reported here is
// large enough for that frame's job.
HRESULT ClipEx::GetBitStreamSizeBytes(uint64_t frameIndex, uint32_t* sizeBytes) {
    return m_spec->bitStreamSizeFor(frameIndex, sizeBytes);
}

HRESULT ClipEx::CreateJobReadFrame(uint64_t frameIndex, void* bitStream, uint32_t bitStreamSizeBytes,
                                   IBlackmagicRawJob** job) {
    if (bitStream == nullptr || job == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("CreateJobReadFrame");
    if (injected != S_OK)
        return injected;
    uint32_t needed = 0;
    // An error from the size lookup is passed on unchanged, and no job is created.
    const HRESULT result = m_spec->bitStreamSizeFor(frameIndex, &needed);
    if (result != S_OK)
        return result;
    // A larger buffer is accepted, but the job is told only the needed size: with 4096 needed and
    // 8192 offered, it gets 4096.
    if (bitStreamSizeBytes < needed)
        return E_INVALIDARG;
    *job = new ReadJob(m_engine, m_spec, frameIndex, bitStream, needed);
    return S_OK;
}

HRESULT ClipEx::QueryTimecodeInfo(uint32_t* baseFrameIndex, bool* isDropFrame) {
    // Both outputs are required, and they are written together only on success.
    if (baseFrameIndex == nullptr || isDropFrame == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("QueryTimecodeInfo");
    if (injected != S_OK)
        return injected;
    *baseFrameIndex = m_spec->startFrameNumber();
    *isDropFrame = m_spec->dropFrame;
    return S_OK;
}

ClipResolutions::ClipResolutions(std::shared_ptr<const ClipSpec> spec)
    : Object("ClipResolutions", IID_IBlackmagicRawClipResolutions), m_spec(std::move(spec)) {}

HRESULT ClipResolutions::GetResolutionCount(uint32_t* count) {
    return answer(m_spec->failure("GetResolutionCount"), count,
                  static_cast<uint32_t>(m_spec->resolutions.size()));
}

HRESULT ClipResolutions::GetResolution(uint32_t index, uint32_t* width, uint32_t* height) {
    if (width == nullptr || height == nullptr)
        return E_POINTER;
    // Valid indexes run from 0 to the count from GetResolutionCount minus 1. An index beyond that
    // is refused before the injected failure is consulted.
    if (index >= m_spec->resolutions.size())
        return E_INVALIDARG;
    const HRESULT injected = m_spec->failure("GetResolution");
    if (injected != S_OK)
        return injected;
    *width = m_spec->resolutions[index].width;
    *height = m_spec->resolutions[index].height;
    return S_OK;
}

HRESULT ClipResolutions::GetClosestResolutionForScale(uint32_t scale, uint32_t* width, uint32_t* height) {
    if (width == nullptr || height == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("GetClosestResolutionForScale");
    if (injected != S_OK)
        return injected;
    const ResolutionSpec* resolution = m_spec->resolutionForScale(scale);
    // A null result means the spec has no resolution for this scale, which is reported as an
    // invalid argument.
    if (resolution == nullptr)
        return E_INVALIDARG;
    *width = resolution->width;
    *height = resolution->height;
    return S_OK;
}

// Picks the resolution with the smallest sum of width and height differences and returns its
// scale.
HRESULT ClipResolutions::GetClosestScaleForResolution(uint32_t width, uint32_t height, uint32_t* scale) {
    if (scale == nullptr)
        return E_POINTER;
    const HRESULT injected = m_spec->failure("GetClosestScaleForResolution");
    if (injected != S_OK)
        return injected;
    const ResolutionSpec* closest = nullptr;
    uint64_t closestDistance = UINT64_MAX;
    for (const ResolutionSpec& resolution : m_spec->resolutions) {
        // Widening to 64-bit signed first keeps a smaller resolution from wrapping to a huge
        // unsigned difference. For a request of 1920x1080, 4096x2160 scores 2176 + 1080 = 3256 and
        // 2048x1080 scores 128, so the latter wins.
        const uint64_t distance = uint64_t(std::llabs(int64_t{resolution.width} - width)) +
                                  uint64_t(std::llabs(int64_t{resolution.height} - height));
        // The strict comparison keeps the earlier entry when two are equally close.
        if (distance < closestDistance) {
            closest = &resolution;
            closestDistance = distance;
        }
    }
    // Reached only when the spec lists no resolutions.
    if (closest == nullptr)
        return E_FAIL;
    *scale = closest->scale;
    return S_OK;
}

// The spec must have audio settings, because the getters dereference them directly;
// Clip::queryOther checks this before creating the object.
ClipAudio::ClipAudio(std::shared_ptr<const ClipSpec> spec)
    : Object("ClipAudio", IID_IBlackmagicRawClipAudio), m_spec(std::move(spec)) {}

HRESULT ClipAudio::GetAudioBitDepth(uint32_t* bitDepth) {
    return answer(m_spec->failure("GetAudioBitDepth"), bitDepth, m_spec->audio->bitDepth);
}

HRESULT ClipAudio::GetAudioChannelCount(uint32_t* channelCount) {
    return answer(m_spec->failure("GetAudioChannelCount"), channelCount, m_spec->audio->channelCount);
}

HRESULT ClipAudio::GetAudioSampleRate(uint32_t* sampleRate) {
    return answer(m_spec->failure("GetAudioSampleRate"), sampleRate, m_spec->audio->sampleRate);
}

HRESULT ClipAudio::GetAudioSampleCount(uint64_t* sampleCount) {
    return answer(m_spec->failure("GetAudioSampleCount"), sampleCount, m_spec->audio->sampleCount);
}

ClipGeometry::ClipGeometry() : Object("ClipGeometry", IID_IBlackmagicRawClipGeometry) {}

HRESULT ClipGeometry::SetDesqueeze(uint32_t mode) {
    // The mode is recorded as text and neither checked nor kept. With the shared "ClipGeometry."
    // start, one prefix search finds desqueeze and flip calls in order.
    Recorder::instance().record("ClipGeometry.SetDesqueeze " + fourCCText(mode));
    return S_OK;
}

HRESULT ClipGeometry::SetFlip(uint32_t mode) {
    Recorder::instance().record("ClipGeometry.SetFlip " + fourCCText(mode));
    return S_OK;
}

} // namespace braw_standin
