/*
 * Answers pipeline and device queries from lists that are fixed when an iterator is built. A
 * PipelineIterator takes its list from the recorder, while a DeviceIterator is handed its specs
 * and turns the current one into a Device, which answers from its own copy of that spec. Both
 * iterators stand on their first entry from the start, so a caller reads an entry before it calls
 * Next.
 */
#include "StandinPipeline.h"

namespace braw_standin {

PipelineIterator::PipelineIterator() : Object("PipelineIterator", IID_IBlackmagicRawPipelineIterator) {
    for (const ExtraPipeline& extra : Recorder::instance().extraPipelines())
        m_pipelines.push_back(extra.pipeline);
    // Added last and without condition, so the list is never empty and a search meets the extra
    // pipelines first.
    m_pipelines.push_back(brawPipeline::kCpu);
}

HRESULT PipelineIterator::Next() {
    // The index stops at the list's size, so further calls keep failing. With one extra pipeline,
    // the first Next reaches the CPU and the second returns E_FAIL.
    if (m_index < m_pipelines.size())
        ++m_index;
    return m_index < m_pipelines.size() ? S_OK : E_FAIL;
}

HRESULT PipelineIterator::GetPipeline(uint32_t* pipeline) {
    if (pipeline == nullptr)
        return E_POINTER;
    if (m_index >= m_pipelines.size())
        return E_FAIL;
    *pipeline = m_pipelines[m_index];
    return S_OK;
}

DeviceIterator::DeviceIterator(std::vector<DeviceSpec> devices)
    : Object("DeviceIterator", IID_IBlackmagicRawPipelineDeviceIterator), m_devices(std::move(devices)) {}

HRESULT DeviceIterator::Next() {
    if (m_index < m_devices.size())
        ++m_index;
    return m_index < m_devices.size() ? S_OK : E_FAIL;
}

HRESULT DeviceIterator::CreateDevice(IBlackmagicRawPipelineDevice** device) {
    if (device == nullptr)
        return E_POINTER;
    // Recorded before the checks below, so refused creations show up in the call list too; a call
    // with a null pointer does not.
    Recorder::instance().record("DeviceIterator.CreateDevice");
    if (m_index >= m_devices.size() || m_devices[m_index].creationFails)
        return E_FAIL;
    *device = new Device(m_devices[m_index]);
    return S_OK;
}

Device::Device(const DeviceSpec& spec) : Object("Device", IID_IBlackmagicRawPipelineDevice), m_spec(spec) {}

HRESULT Device::GetInstructionSet(uint32_t* instructionSet) {
    if (instructionSet == nullptr)
        return E_POINTER;
    *instructionSet = m_spec.instructionSet;
    return S_OK;
}

HRESULT Device::GetIndex(uint32_t* index) {
    if (index == nullptr)
        return E_POINTER;
    *index = m_spec.index;
    return S_OK;
}

HRESULT Device::GetName(BrawStringRef* name) {
    if (name == nullptr)
        return E_POINTER;
    *name = BrawStringCreate(
        ("Stand-in " + fourCCText(m_spec.pipeline) + " " + std::to_string(m_spec.index)).c_str());
    return S_OK;
}

HRESULT Device::GetInterop(uint32_t* interop) {
    if (interop == nullptr)
        return E_POINTER;
    *interop = brawInterop::kNone;
    return S_OK;
}

HRESULT Device::GetPipeline(uint32_t* pipeline, void** context, void** commandQueue) {
    Recorder::instance().record("Device.GetPipeline");
    if (pipeline == nullptr)
        return E_POINTER;
    *pipeline = m_spec.pipeline;
    // The caller may leave out either handle; one that is asked for is set to null, so it never
    // stays uninitialised.
    if (context != nullptr)
        *context = nullptr;
    if (commandQueue != nullptr)
        *commandQueue = nullptr;
    return S_OK;
}

HRESULT Device::GetPipelineName(BrawStringRef* name) {
    if (name == nullptr)
        return E_POINTER;
    *name =
        BrawStringCreate(m_spec.pipeline == brawPipeline::kCpu ? "CPU" : fourCCText(m_spec.pipeline).c_str());
    return S_OK;
}

} // namespace braw_standin
