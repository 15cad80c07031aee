/*
 * Presents one loaded ClipSpec through several Blackmagic RAW interfaces, split over small objects
 * for the clip, its extended calls, its resolutions and its audio. Each of these holds the spec
 * through a shared pointer to const, so they read the same figures, cannot change them, and keep
 * them alive after the others are released. The two classes that create jobs also hold the Engine,
 * but only weakly. ClipGeometry stands apart: it is built with neither a spec nor an engine.
 */
#pragma once

#include "StandinClipSpec.h"
#include "StandinEngine.h"
#include "StandinObject.h"

#include <memory>

namespace braw_standin {

// An opened stand-in clip. Its calls fail with the code its file's failure map gives for them.
// QueryInterface also hands out the processing attributes of the clip and of its frames.
class Clip : public Object<IBlackmagicRawClip> {
public:
    // The codec passes its shared engine here, and it is kept as a weak pointer, so an open clip
    // does not prolong the engine's life.
    Clip(std::shared_ptr<const ClipSpec> spec, std::weak_ptr<Engine> engine);

    HRESULT GetWidth(uint32_t* width) override;
    HRESULT GetHeight(uint32_t* height) override;
    HRESULT GetFrameRate(float* frameRate) override;
    HRESULT GetFrameCount(uint64_t* frameCount) override;
    HRESULT GetTimecodeForFrame(uint64_t frameIndex, BrawStringRef* timecode) override;
    HRESULT GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) override;
    HRESULT GetMetadata(BrawStringRef key, Variant* value) override;
    HRESULT GetCameraType(BrawStringRef* cameraType) override;
    HRESULT CloneClipProcessingAttributes(IBlackmagicRawClipProcessingAttributes** attributes) override;
    HRESULT GetSidecarFileAttached(bool* attached) override;
    HRESULT CloneWithGeometry(IBlackmagicRawClipGeometry* geometry, IBlackmagicRawClip** clip) override;
    HRESULT CreateJobTrim(BrawStringRef fileName, uint64_t frameIndex, uint64_t frameCount,
                          IBlackmagicRawClipProcessingAttributes* clipAttributes,
                          IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                          IBlackmagicRawJob** job) override;

protected:
    HRESULT queryOther(const BrawIID& iid, void** out) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
    // Has to be locked before each use, and the lock gives null once the engine is gone.
    std::weak_ptr<Engine> m_engine;
};

// Holds the same pair of members as Clip in its own right, so it needs no pointer back to the Clip
// object.
class ClipEx : public Object<IBlackmagicRawClipEx> {
public:
    ClipEx(std::shared_ptr<const ClipSpec> spec, std::weak_ptr<Engine> engine);

    HRESULT GetBitStreamSizeBytes(uint64_t frameIndex, uint32_t* sizeBytes) override;
    HRESULT CreateJobReadFrame(uint64_t frameIndex, void* bitStream, uint32_t bitStreamSizeBytes,
                               IBlackmagicRawJob** job) override;
    HRESULT QueryTimecodeInfo(uint32_t* baseFrameIndex, bool* isDropFrame) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
    std::weak_ptr<Engine> m_engine;
};

// The scale of a resolution is the one listed with it; a scale maps back to the first resolution
// listed with that scale.
class ClipResolutions : public Object<IBlackmagicRawClipResolutions> {
public:
    explicit ClipResolutions(std::shared_ptr<const ClipSpec> spec);

    HRESULT GetResolutionCount(uint32_t* count) override;
    HRESULT GetResolution(uint32_t index, uint32_t* width, uint32_t* height) override;
    HRESULT GetClosestResolutionForScale(uint32_t scale, uint32_t* width, uint32_t* height) override;
    HRESULT GetClosestScaleForResolution(uint32_t width, uint32_t height, uint32_t* scale) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
};

// ClipSpec::audio is an optional that stays unset for a file with no audio block, so code here
// must not read it without knowing that it is set. No engine is held, since these calls create no
// job.
class ClipAudio : public Object<IBlackmagicRawClipAudio> {
public:
    explicit ClipAudio(std::shared_ptr<const ClipSpec> spec);

    HRESULT GetAudioBitDepth(uint32_t* bitDepth) override;
    HRESULT GetAudioChannelCount(uint32_t* channelCount) override;
    HRESULT GetAudioSampleRate(uint32_t* sampleRate) override;
    HRESULT GetAudioSampleCount(uint64_t* sampleCount) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
};

// Records every mode it is given as "ClipGeometry.<setter> <code>".
class ClipGeometry : public Object<IBlackmagicRawClipGeometry> {
public:
    ClipGeometry();

    HRESULT SetDesqueeze(uint32_t mode) override;
    HRESULT SetFlip(uint32_t mode) override;
};

} // namespace braw_standin
