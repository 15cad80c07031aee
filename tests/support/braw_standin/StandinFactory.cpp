/*
 * Creates the top-level objects of the module and lets the Recorder decide which calls fail.
 * Output pointers are checked before the Recorder is asked, and on failure they are left
 * unwritten. The device iterator is the one result built from data: its list is put together from
 * the Recorder's instruction sets and extra pipelines.
 */
#include "StandinFactory.h"

#include "StandinClip.h"
#include "StandinCodec.h"
#include "StandinPipeline.h"

namespace braw_standin {

Factory::Factory() : Object("Factory", IID_IBlackmagicRawFactory) {}

HRESULT Factory::CreateCodec(IBlackmagicRaw** codec) {
    if (codec == nullptr)
        return E_POINTER;
    if (const HRESULT failure = Recorder::instance().failureFor("CreateCodec"); failure != S_OK)
        return failure;
    *codec = new Codec();
    return S_OK;
}

HRESULT Factory::CreatePipelineIterator(uint32_t interop, IBlackmagicRawPipelineIterator** iterator) {
    if (iterator == nullptr)
        return E_POINTER;
    if (const HRESULT failure = Recorder::instance().failureFor("CreatePipelineIterator"); failure != S_OK)
        return failure;
    *iterator = new PipelineIterator();
    return S_OK;
}

// Fails with E_INVALIDARG when no source knows the pipeline. The CPU pipeline gets a device per
// configured instruction set, numbered from 0, so two sets give indices 0 and 1; matching extra
// pipelines are appended after them with index 0.
HRESULT Factory::CreatePipelineDeviceIterator(uint32_t pipeline, uint32_t interop,
                                              IBlackmagicRawPipelineDeviceIterator** iterator) {
    if (iterator == nullptr)
        return E_POINTER;
    Recorder::instance().record("Factory.CreatePipelineDeviceIterator " + fourCCText(pipeline));
    std::vector<DeviceSpec> devices;
    if (pipeline == brawPipeline::kCpu) {
        uint32_t index = 0;
        for (uint32_t instructionSet : Recorder::instance().cpuInstructionSets())
            devices.push_back({pipeline, instructionSet, index++, false});
    }
    for (const ExtraPipeline& extra : Recorder::instance().extraPipelines()) {
        if (extra.pipeline != pipeline)
            continue;
        // Ends the whole call, even if devices were already gathered for this pipeline.
        if (extra.deviceIteratorFails)
            return E_FAIL;
        devices.push_back({pipeline, brawInstructionSet::kAvx2, 0, extra.deviceFails});
    }
    if (devices.empty())
        return E_INVALIDARG;
    *iterator = new DeviceIterator(devices);
    return S_OK;
}

HRESULT Factory::CreateClipGeometry(IBlackmagicRawClipGeometry** geometry) {
    if (geometry == nullptr)
        return E_POINTER;
    if (const HRESULT failure = Recorder::instance().failureFor("CreateClipGeometry"); failure != S_OK)
        return failure;
    *geometry = new ClipGeometry();
    return S_OK;
}

} // namespace braw_standin

// Default visibility keeps the symbol findable in the built module even when other symbols are
// hidden. The caller owns the one reference the factory starts with.
extern "C" __attribute__((visibility("default"))) IBlackmagicRawFactory* DunmarrowBrawCreateFactory() {
    return new braw_standin::Factory();
}
