#pragma once

#include "Adobe/QV_PLUGIN.h"
#include "Manager/BlackmagicRawAPI.h"
#include "Manager/GPU_Pipeline.h"
#include "String/qvBSTR.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

// The loaded SDK: the factory of the first framework folder that works, the version check of that
// framework and the chosen pipeline. The manager reads the fields directly and releases the instance.
class qvBRAW_Instance {
public:
    static constexpr int64_t kExpectedLibrarySize = 3506416;

    bool m_bmInit = false;
    qvBSTR m_frameworkFolder;
    QV_PLUGIN m_plugin;
    IBlackmagicRawFactory* m_factory = nullptr;
    bool m_anyPipeline = false;
    qvBRAW_GPU_Pipeline* m_pipeline = nullptr;
    // A folder held the library at another size than the expected one; it was not loaded.
    bool m_libraryOfAnotherSize = false;

    explicit qvBRAW_Instance(const QV_PLUGIN& plugin);
    // The owner calls Release first.
    ~qvBRAW_Instance() = default;
    qvBRAW_Instance(const qvBRAW_Instance&) = delete;
    qvBRAW_Instance& operator=(const qvBRAW_Instance&) = delete;

    // 0 when this call created a factory; 1 otherwise, also when already loaded.
    int init();
    bool tryToInitBM(const qvUtf8String& folder);
    bool isTheDllLastVersion() const;
    bool initPipeline(const uint32_t& pipeline, const uint32_t& instructionSet, bool anyPipeline,
                      bool anyInstructionSet);
    long Release();

private:
    bool libraryHasExpectedSize();
    std::unique_ptr<qvBRAW_GPU_Pipeline> chooseDevice(IBlackmagicRawPipelineDeviceIterator& devices,
                                                      uint32_t pipeline, uint32_t instructionSet,
                                                      bool anyInstructionSet) const;
    std::unique_ptr<qvBRAW_GPU_Pipeline> searchInstructionSet(IBlackmagicRawPipelineDeviceIterator& devices,
                                                              uint32_t pipeline,
                                                              uint32_t instructionSet) const;
};
