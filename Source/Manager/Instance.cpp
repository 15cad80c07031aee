/*
 * Loads the Blackmagic RAW library from the first folder where it has the expected size and yields
 * a factory, then uses that factory to pick a pipeline and a device. init walks the folders
 * through tryToInitBM, and initPipeline needs the m_bmInit flag and the factory this leaves
 * behind. initPipeline walks the SDK's pipelines and hands the device choice to chooseDevice,
 * which falls back on searchInstructionSet when the first device does not fit. The resulting
 * record replaces m_pipeline, which the instance owns until Release.
 */
#include "Manager/Instance.h"

#include "FileSystem/qvFileSystem.h"
#include "Manager/BlackmagicRawLoader.h"
#include "Manager/zkComPtr.h"
#include "Manager/zkSdkString.h"
#include "Platform/qvPanelFolders.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <vector>

namespace {

const char* pipelineName(uint32_t pipeline) {
    switch (pipeline) {
    case brawPipeline::kCpu:
        return "CPU";
    case brawPipeline::kCuda:
        return "CUDA";
    case brawPipeline::kMetal:
        return "Metal";
    case brawPipeline::kOpenCL:
        return "OpenCL";
    default:
        return "Unknown";
    }
}

void readSdkString(qvBSTR& target, BrawStringRef string) {
    target.SetFromUtf8Str(zkSdkString::takeText(string).c_str());
}

// Fills a record from its device; a device of another pipeline than the CPU also gives its own
// pipeline, context and command queue.
void fillRecord(qvBRAW_GPU_Pipeline& record, uint32_t pipeline) {
    IBlackmagicRawPipelineDevice* device = record.device;
    // The buffer kind follows from the pipeline passed in, not from the one the device reports
    // further down.
    record.resourceType = qvBRAW_GPU_Pipeline::resourceTypeFor(pipeline);
    device->GetInstructionSet(&record.instructionSet);
    device->GetIndex(&record.deviceIndex);
    BrawStringRef name = nullptr;
    device->GetName(&name);
    readSdkString(record.deviceName, name);
    BrawStringRef devicePipelineName = nullptr;
    device->GetPipelineName(&devicePipelineName);
    readSdkString(record.pipelineName, devicePipelineName);
    device->GetInterop(&record.interop);
    // The passed pipeline is stored first and stays for the CPU, whose context and queue keep
    // their null defaults. For another pipeline GetPipeline then writes over all three, so this
    // line has to come before that call.
    record.pipeline = pipeline;
    if (pipeline != brawPipeline::kCpu)
        device->GetPipeline(&record.pipeline, &record.context, &record.commandQueue);
    QvLogSite(__FILE__, "initPipeline").log(QV_LOG_INFO, record.to_string());
}

} // namespace

qvBRAW_Instance::qvBRAW_Instance(const QV_PLUGIN& plugin) : m_plugin(plugin) {}

int qvBRAW_Instance::init() {
    if (m_bmInit)
        return 1;
    // Order decides which library wins: the folder of the plugin itself is tried first, then the
    // utils folders in the order they are listed.
    std::vector<qvUtf8String> folders;
    const qvUtf8String bundleFolder(GetDylibParentFolderPath(m_plugin));
    if (!bundleFolder.Empty())
        folders.push_back(bundleFolder);
    for (const qvUtf8String& folder : qvPanelFolders::processUtilsFolders())
        folders.push_back(folder);
    for (const qvUtf8String& folder : folders) {
        if (tryToInitBM(folder))
            return 0;
    }
    return 1;
}

// An empty folder keeps the path already in m_frameworkFolder and tries that one. After a failure
// the path stays at the folder just tried, while m_bmInit goes back to false so that init can go
// on to the next folder.
bool qvBRAW_Instance::tryToInitBM(const qvUtf8String& folder) {
    if (!folder.Empty())
        m_frameworkFolder.SetFromUtf8Str(folder.c_str());
    m_bmInit = true;
    // The size check comes before the load. A refused library gives a null factory and so takes
    // the same failure path as a load that did not work.
    m_factory =
        libraryHasExpectedSize() ? CreateBlackmagicRawFactoryInstanceFromPath(m_frameworkFolder) : nullptr;
    if (m_factory != nullptr) {
        QvLogSite(__FILE__, "tryToInitBM")
            .log(QV_LOG_INFO, "Succeeded in creating IBlackmagicRawFactory with this path ",
                 m_frameworkFolder.ToString());
        return true;
    }
    m_bmInit = false;
    QvLogSite(__FILE__, "tryToInitBM")
        .log(QV_LOG_ERR, "Failed to create IBlackmagicRawFactory with this path ",
             m_frameworkFolder.ToString());
    return false;
}

// A library of another size is not the one the program was built for, and a cut one would make the loader
// fault: it is never loaded.
bool qvBRAW_Instance::libraryHasExpectedSize() {
    const int64_t size =
        qvFileSystem::getFileSize(m_frameworkFolder.ToString() + kBlackmagicRawLibraryInFolder);
    if (size == kExpectedLibrarySize)
        return true;
    // A size of -1 means no size could be read, which is normal for a folder without the library,
    // so it is neither logged nor flagged here. The flag stays set even if a later folder works;
    // the manager looks at it only when m_bmInit is false.
    if (size != -1) {
        m_libraryOfAnotherSize = true;
        QvLogSite(__FILE__, "tryToInitBM").log(QV_LOG_ERR, "Library of another size not loaded : ", size);
    }
    return false;
}

// Reads the size from disk again instead of relying on the check made at load time. The framework
// folder decides if its library has a readable size, even a wrong one; the utils folders are
// consulted only when that size is -1.
bool qvBRAW_Instance::isTheDllLastVersion() const {
    const int64_t size =
        qvFileSystem::getFileSize(m_frameworkFolder.ToString() + kBlackmagicRawLibraryInFolder);
    QvLogSite(__FILE__, "isTheDllLastVersion").log(QV_LOG_INFO, "Dll Filesize : ", size);
    if (size != -1)
        return size == kExpectedLibrarySize;
    int64_t fallbackSize = -1;
    // The first folder with a readable size settles the answer, and later folders are not looked
    // at. If none has one, fallbackSize stays -1, which differs from the expected size, so the
    // result is false.
    for (const qvUtf8String& folder : qvPanelFolders::processUtilsFolders()) {
        fallbackSize = qvFileSystem::getFileSize(folder + kBlackmagicRawLibraryInFolder);
        if (fallbackSize != -1)
            break;
    }
    return fallbackSize == kExpectedLibrarySize;
}

// On success the new record replaces m_pipeline; every false return leaves the previous record
// untouched. With anyPipeline the first pipeline that gives a usable device is taken, otherwise
// only the one asked for is tried.
bool qvBRAW_Instance::initPipeline(const uint32_t& pipeline, const uint32_t& instructionSet, bool anyPipeline,
                                   bool anyInstructionSet) {
    QvLogSite(__FILE__, "initPipeline").log(QV_LOG_INFO, "Initializing Pipeline");
    if (!m_bmInit || m_factory == nullptr)
        return false;
    zkComPtr<IBlackmagicRawPipelineIterator> pipelines;
    HRESULT result = m_factory->CreatePipelineIterator(brawInterop::kNone, pipelines.out());
    if (result < 0 || !pipelines) {
        QvLogSite(__FILE__, "initPipeline")
            .log(QV_LOG_ERR,
                 "Error while creating Pipeline Iterator : ", qvUtils::getHRESULTerrorMessage(result));
        return false;
    }
    uint32_t current = 0;
    result = pipelines->GetPipeline(&current);
    if (result < 0)
        QvLogSite(__FILE__, "initPipeline")
            .log(QV_LOG_ERR, "Getting First Pipeline error : ", qvUtils::getHRESULTerrorMessage(result));
    // A pipeline value of 0 marks the end of the list, so a 0 at the start means there is nothing
    // to choose from, and no error is logged for it.
    if (result < 0 || current == 0)
        return false;
    std::unique_ptr<qvBRAW_GPU_Pipeline> chosen;
    while (true) {
        QvLogSite(__FILE__, "initPipeline").log(QV_LOG_INFO, "-- New Pipeline : ", pipelineName(current));
        // Pipelines that do not match are logged and passed over. Failing to create a device
        // iterator ends the whole call, whereas a null from chooseDevice lets the loop move to the
        // next pipeline.
        if (current == pipeline || anyPipeline) {
            zkComPtr<IBlackmagicRawPipelineDeviceIterator> devices;
            result = m_factory->CreatePipelineDeviceIterator(current, brawInterop::kNone, devices.out());
            if (result < 0 || !devices) {
                QvLogSite(__FILE__, "initPipeline")
                    .log(QV_LOG_ERR, "- Error while creating Device Iterator : ",
                         qvUtils::getHRESULTerrorMessage(result));
                return false;
            }
            chosen = chooseDevice(*devices.get(), current, instructionSet, anyInstructionSet);
        }
        // The iterator moves on before the result is tested, so current may already name the
        // following pipeline when the loop ends. That does no harm, as the chosen record carries
        // its own pipeline value.
        pipelines->Next();
        result = pipelines->GetPipeline(&current);
        if (chosen || result < 0 || current == 0)
            break;
    }
    if (!chosen)
        return false;
    QvLogSite(__FILE__, "initPipeline").log(QV_LOG_INFO, "Replacing old pipeline with new one created");
    // Deleting the old record also gives back its device reference, so pointers taken from
    // m_pipeline before this call must not be used after it.
    delete m_pipeline;
    m_pipeline = chosen.release();
    return true;
}

// Tries the first device of the iterator and accepts it when its instruction set matches or when
// any will do. The unique_ptr owns the record from the start, so an early return also releases the
// device.
std::unique_ptr<qvBRAW_GPU_Pipeline>
qvBRAW_Instance::chooseDevice(IBlackmagicRawPipelineDeviceIterator& devices, uint32_t pipeline,
                              uint32_t instructionSet, bool anyInstructionSet) const {
    auto record = std::make_unique<qvBRAW_GPU_Pipeline>();
    const HRESULT result = devices.CreateDevice(&record->device);
    if (result < 0 || record->device == nullptr) {
        QvLogSite(__FILE__, "initPipeline")
            .log(QV_LOG_ERR, "- Error while creating Device : ", qvUtils::getHRESULTerrorMessage(result));
        return nullptr;
    }
    fillRecord(*record, pipeline);
    if (anyInstructionSet || record->instructionSet == instructionSet)
        return record;
    // Drops the rejected device before another one is created.
    record.reset();
    return searchInstructionSet(devices, pipeline, instructionSet);
}

// Expects the iterator to stand on the device chooseDevice has just rejected, hence the Next
// before the first CreateDevice. It goes on device by device until one has the instruction set, or
// until a call fails or gives no device; it then returns null.
std::unique_ptr<qvBRAW_GPU_Pipeline>
qvBRAW_Instance::searchInstructionSet(IBlackmagicRawPipelineDeviceIterator& devices, uint32_t pipeline,
                                      uint32_t instructionSet) const {
    devices.Next();
    zkComPtr<IBlackmagicRawPipelineDevice> second;
    HRESULT result = devices.CreateDevice(second.out());
    if (result < 0 || !second) {
        QvLogSite(__FILE__, "initPipeline")
            .log(QV_LOG_ERR,
                 "- Error while creating Device, Instruction asked not found and Create Device error : ",
                 qvUtils::getHRESULTerrorMessage(result));
        return nullptr;
    }
    while (true) {
        uint32_t secondInstructionSet = 0;
        result = second->GetInstructionSet(&secondInstructionSet);
        if (result < 0)
            break;
        if (secondInstructionSet == instructionSet) {
            auto record = std::make_unique<qvBRAW_GPU_Pipeline>();
            // detach passes the reference from the smart pointer to the record, whose destructor
            // releases it. Without it both would release the same reference.
            record->device = second.detach();
            fillRecord(*record, pipeline);
            return record;
        }
        devices.Next();
        // The previous device is let go before out() is used again for the next one.
        second.reset();
        result = devices.CreateDevice(second.out());
        if (result < 0 || !second)
            break;
    }
    QvLogSite(__FILE__, "initPipeline")
        .log(QV_LOG_ERR, "- Error while creating Device, Instruction asked not found and Error : ",
             qvUtils::getHRESULTerrorMessage(result));
    return nullptr;
}

// Gives back the pipeline record, with its device, before the factory that created the device. It
// has to run before the instance is deleted, because the destructor does nothing for the raw
// pointers. With m_bmInit false again, initPipeline refuses to work until a new load succeeds.
long qvBRAW_Instance::Release() {
    m_frameworkFolder.release();
    delete m_pipeline;
    m_pipeline = nullptr;
    zkRelease(m_factory);
    m_bmInit = false;
    return 0;
}
