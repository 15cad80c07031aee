#pragma once

#include "StandinObject.h"
#include "StandinRecorder.h"

#include <vector>

namespace braw_standin {

// The pipelines of the machine: the recorder's extra ones, then the CPU.
class PipelineIterator : public Object<IBlackmagicRawPipelineIterator> {
public:
    PipelineIterator();

    HRESULT Next() override;
    HRESULT GetPipeline(uint32_t* pipeline) override;

private:
    std::vector<uint32_t> m_pipelines;
    size_t m_index = 0;
};

struct DeviceSpec {
    uint32_t pipeline = 0;
    uint32_t instructionSet = 0;
    uint32_t index = 0;
    bool creationFails = false;
};

// The devices of one pipeline: one per CPU instruction set of the recorder for the CPU.
class DeviceIterator : public Object<IBlackmagicRawPipelineDeviceIterator> {
public:
    explicit DeviceIterator(std::vector<DeviceSpec> devices);

    HRESULT Next() override;
    HRESULT CreateDevice(IBlackmagicRawPipelineDevice** device) override;

private:
    std::vector<DeviceSpec> m_devices;
    size_t m_index = 0;
};

// Its pipeline query is recorded as "Device.GetPipeline".
class Device : public Object<IBlackmagicRawPipelineDevice> {
public:
    explicit Device(const DeviceSpec& spec);

    HRESULT GetInstructionSet(uint32_t* instructionSet) override;
    HRESULT GetIndex(uint32_t* index) override;
    HRESULT GetName(BrawStringRef* name) override;
    HRESULT GetInterop(uint32_t* interop) override;
    HRESULT GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) override;
    HRESULT GetPipelineName(BrawStringRef* name) override;

private:
    DeviceSpec m_spec;
};

} // namespace braw_standin
