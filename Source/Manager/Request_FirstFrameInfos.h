#pragma once

#include "Manager/Clip.h"
#include "Manager/Request.h"
#include "Manager/zkSettingsInitData.h"
#include "Utils/QvResult.h"

#include <memory>

class zkBufferManager;

// The request that reads frame 0 of a clip to learn what only a read frame tells: the frame-level
// source settings, written into the clip's own settings record, and the frame's metadata. It ends
// with the read job; no decode or process follows.
class qvBRAW_Request_FirstFrameInfos : public qvBRAW_Request {
public:
    bool m_fillSourceSettings = false;
    bool m_fillFrameMetadata = false;
    std::shared_ptr<zkSettingsInitData> m_sourceSettingsInitData;
    bool m_frameMetadataFilled = false;
    qvBRAW_Metadata m_frameMetadata;

    qvBRAW_Request_FirstFrameInfos();

    // Frame 0 of the clip, no particular queue; takes the buffer manager unless settings are wanted
    // and the clip has none.
    QvResult Setup(std::shared_ptr<qvBRAW_Clip> clip, zkBufferManager* bufferManager);

    // 1 when the request is complete after the read; 2 when it failed (HandleError has unlocked).
    int ProcessReadFrame(IBlackmagicRawFrame* frame) override;
    int BeginProcessing() override { return 0; }
    int LaunchHeavyProcessing() override { return 0; }
    int HeavyProcessing() override { return 0; }
    int FinishProcessing() override { return 0; }
    void OnCancelled() override {}
};
