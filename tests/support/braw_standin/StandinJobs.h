#pragma once

#include "StandinClipSpec.h"
#include "StandinEngine.h"
#include "StandinObject.h"

#include <memory>
#include <string>

namespace braw_standin {

// What PopulateFrameStateBuffer writes into the caller's frame state buffer.
struct FrameState {
    uint32_t magic = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint64_t frameIndex = 0;

    static constexpr uint32_t kMagic = BrawFourCC("fsta");
    // Null unless the buffer holds a populated state.
    static const FrameState* from(const void* buffer);
};

// A job of the worker; its user data is read back by the callbacks.
class Job : public Object<IBlackmagicRawJob> {
public:
    Job(std::string name, std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec);

    HRESULT Submit() override;
    HRESULT SetUserData(void* userData) override;
    HRESULT GetUserData(void** userData) override;

    // Runs on the worker thread.
    virtual void run(IBlackmagicRawCallback* callback) = 0;
    // The code a flush fails with while the job waits ("<job name>.FlushJobs" of its clip), else S_OK.
    HRESULT flushFailure() const;

protected:
    // The injected result of "<job name>.<call>", else of "<call>".
    HRESULT failure(const std::string& call) const;

    std::shared_ptr<const ClipSpec> m_spec;

private:
    std::weak_ptr<Engine> m_engine;
    void* m_userData = nullptr;
    bool m_submitted = false;
};

class ReadJob : public Job {
public:
    ReadJob(std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec, uint64_t frameIndex,
            void* bitStream, uint32_t bitStreamSize);
    void run(IBlackmagicRawCallback* callback) override;

private:
    uint64_t m_frameIndex;
    void* m_bitStream;
    uint32_t m_bitStreamSize;
};

class TrimJob : public Job {
public:
    TrimJob(std::weak_ptr<Engine> engine, std::shared_ptr<const ClipSpec> spec, std::string outputPath,
            uint64_t first, uint64_t count);
    void run(IBlackmagicRawCallback* callback) override;

private:
    std::string m_outputPath;
    uint64_t m_first;
    uint64_t m_count;
};

class DecodeJob : public Job {
public:
    DecodeJob(std::weak_ptr<Engine> engine, const FrameState& state, void* decoded);
    void run(IBlackmagicRawCallback* callback) override;

private:
    FrameState m_state;
    void* m_decoded;
};

class ProcessJob : public Job {
public:
    ProcessJob(std::weak_ptr<Engine> engine, const FrameState& state, void* processed);
    void run(IBlackmagicRawCallback* callback) override;

private:
    FrameState m_state;
    void* m_processed;
};

// A frame delivered by a read job. QueryInterface gives its own processing attributes.
class Frame : public Object<IBlackmagicRawFrame> {
public:
    Frame(std::shared_ptr<const ClipSpec> spec, uint64_t frameIndex);

    HRESULT SetResourceFormat(uint32_t format) override;
    HRESULT SetResolutionScale(uint32_t scale) override;
    HRESULT GetMetadataIterator(IBlackmagicRawMetadataIterator** iterator) override;
    HRESULT CloneFrameProcessingAttributes(IBlackmagicRawFrameProcessingAttributes** attributes) override;

    // The state of this frame at its resolution scale and format.
    FrameState state() const;

protected:
    HRESULT queryOther(const BrawIID& iid, void** out) override;

private:
    std::shared_ptr<const ClipSpec> m_spec;
    uint64_t m_frameIndex;
    uint32_t m_format = brawImageFormat::kRgba8;
    uint32_t m_scale = kBrawFullResolution;
};

class ProcessedImage : public Object<IBlackmagicRawProcessedImage> {
public:
    explicit ProcessedImage(const FrameState& state);

    HRESULT GetWidth(uint32_t* width) override;
    HRESULT GetHeight(uint32_t* height) override;
    HRESULT GetResourceType(uint32_t* type) override;
    HRESULT GetResourceFormat(uint32_t* format) override;
    HRESULT GetResourceSizeBytes(uint32_t* sizeBytes) override;

private:
    FrameState m_state;
};

} // namespace braw_standin
