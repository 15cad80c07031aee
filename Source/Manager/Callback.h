#pragma once

#include "Manager/BlackmagicRawAPI.h"

class qvBRAW_Request;

// Receives the SDK's job completions on the SDK's threads. Read, decode and process completions
// carry a frame request (the job's user data) from one job to the next; trim completions forward
// progress and the result to the trim's TrimJobUserData. Owned and deleted by the manager; it counts
// no references.
class qvBRAW_Manager_Callback : public IBlackmagicRawCallback {
public:
    qvBRAW_Manager_Callback() = default;
    virtual ~qvBRAW_Manager_Callback() = default;

    // Not implemented (0x80000001) for every interface; out is left as it was.
    HRESULT QueryInterface(const BrawIID& iid, void** out) override { return E_NOTIMPL; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }

    void ReadComplete(IBlackmagicRawJob* job, HRESULT result, IBlackmagicRawFrame* frame) override;
    void DecodeComplete(IBlackmagicRawJob* job, HRESULT result) override;
    void ProcessComplete(IBlackmagicRawJob* job, HRESULT result,
                         IBlackmagicRawProcessedImage* image) override;
    void TrimProgress(IBlackmagicRawJob* job, float progress) override;
    void TrimComplete(IBlackmagicRawJob* job, HRESULT result) override;
    void SidecarMetadataParseWarning(IBlackmagicRawClip* clip, BrawStringRef fileName, uint32_t lineNumber,
                                     BrawStringRef info) override {}
    void SidecarMetadataParseError(IBlackmagicRawClip* clip, BrawStringRef fileName, uint32_t lineNumber,
                                   BrawStringRef info) override {}
    void PreparePipelineComplete(void* userData, HRESULT result) override {}

private:
    static void readComplete(IBlackmagicRawJob* job, HRESULT result, IBlackmagicRawFrame* frame);
    static void decodeComplete(IBlackmagicRawJob* job);
    static void processComplete(IBlackmagicRawJob* job, IBlackmagicRawProcessedImage* image);
};
