#pragma once

#include "Manager/BlackmagicRawAPI.h"
#include "String/qvBSTR.h"
#include "String/qvUtf8String.h"

#include <cstdint>

// The processing pipeline and device chosen for the codec. Owns one reference of the device.
class qvBRAW_GPU_Pipeline {
public:
    uint32_t instructionSet = 0;
    uint32_t deviceIndex = 0;
    uint32_t pipeline = brawPipeline::kCpu;
    uint32_t resourceType = brawBufferKind::kCpu;
    IBlackmagicRawPipelineDevice* device = nullptr;
    qvBSTR deviceName;
    qvBSTR pipelineName;
    uint32_t interop = brawInterop::kNone;
    void* commandQueue = nullptr;
    void* context = nullptr;

    qvBRAW_GPU_Pipeline() = default;
    ~qvBRAW_GPU_Pipeline();
    qvBRAW_GPU_Pipeline(const qvBRAW_GPU_Pipeline&) = delete;
    qvBRAW_GPU_Pipeline& operator=(const qvBRAW_GPU_Pipeline&) = delete;

    // The log description, one line per field.
    qvUtf8String to_string() const;
    // The buffer kind that goes with a pipeline.
    static uint32_t resourceTypeFor(uint32_t pipeline);
};
