/*
 * Describes one chosen pipeline and its device as log text, maps a pipeline to its buffer kind,
 * and gives back what the record holds when it is destroyed. The codes for instruction set and
 * interop are turned into words for the log, with "Unknown" for a value outside the switch.
 */
#include "Manager/GPU_Pipeline.h"

#include "Manager/zkComPtr.h"

namespace {

const char* instructionSetName(uint32_t instructionSet) {
    switch (instructionSet) {
    case brawInstructionSet::kAvx2:
        return "AVX2";
    case brawInstructionSet::kSse41:
        return "SSE41";
    case brawInstructionSet::kAvx:
        return "AVX";
    default:
        return "Unknown";
    }
}

const char* interopName(uint32_t interop) {
    switch (interop) {
    case brawInterop::kNone:
        return "None";
    case brawInterop::kOpenGL:
        return "OpenGL";
    default:
        return "Unknown";
    }
}

} // namespace

// The device can still be null here, as when CreateDevice failed in chooseDevice. The context and
// command queue are plain pointers and are not released with the record.
qvBRAW_GPU_Pipeline::~qvBRAW_GPU_Pipeline() {
    zkRelease(device);
    deviceName.release();
    pipelineName.release();
}

qvUtf8String qvBRAW_GPU_Pipeline::to_string() const {
    return qvUtf8String("- Pipeline Infos : \n") +
           "    - Instruction set : " + instructionSetName(instructionSet) + "\n" +
           "    - Device Index : " + std::to_string(deviceIndex) + "\n" +
           "    - Interop : " + interopName(interop) + "\n" + "    - Name : " + deviceName.ToQvUtf8String() +
           "\n" + "    - Pipeline Name : " + pipelineName.ToQvUtf8String();
}

// CPU and unlisted pipelines both fall to the CPU buffer kind.
uint32_t qvBRAW_GPU_Pipeline::resourceTypeFor(uint32_t pipeline) {
    switch (pipeline) {
    case brawPipeline::kOpenCL:
        return brawBufferKind::kOpenCL;
    case brawPipeline::kMetal:
        return brawBufferKind::kMetal;
    case brawPipeline::kCuda:
        return brawBufferKind::kCuda;
    default:
        return brawBufferKind::kCpu;
    }
}
