/*
 * Builds and rebuilds the Blackmagic RAW codec around an owned instance, and keeps the interfaces
 * queried from that codec together with the clips that use it. init checks the instance and its
 * library, then calls initFromFramework, which chooses a pipeline, tears down an existing codec
 * and creates the new one. setCodecFromFrameWork comes later, when the host names its GPU
 * framework, and rebuilds only if the pipeline or the OpenCL queue differs. Clips outlive such a
 * change: they are closed before the old codec goes and reloaded on the new one. Release takes
 * everything down except the instance, which the destructor handles.
 */
#include "Manager/Manager.h"

#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkComPtr.h"
#include "Manager/zkSdkString.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

namespace {

const char* currentPipelineLabel(uint32_t pipeline) {
    switch (pipeline) {
    case brawPipeline::kCpu:
        return "CPU";
    case brawPipeline::kCuda:
        return "CUDA";
    case brawPipeline::kMetal:
        return "Meta";
    case brawPipeline::kOpenCL:
        return "OpenC";
    default:
        return "";
    }
}

// The framework value is the index, so the order of the names must follow those values. From 5 up
// the result is null, and setCodecFromFrameWork then logs the number instead: a value of 7 is
// logged as "7".
const char* frameworkName(uint8_t framework) {
    static const char* const names[] = {"Unknown", "CUDA", "OPENCL", "METAL", "CPU"};
    return framework < 5 ? names[framework] : nullptr;
}

// QueryInterface hands out a reference of its own, so each member filled this way needs its
// release in releaseCodecObjects, besides that of the codec.
template <typename Interface>
HRESULT query(IUnknown* object, const BrawIID& iid, Interface*& out) {
    return object->QueryInterface(iid, reinterpret_cast<void**>(&out));
}

} // namespace

qvBRAW_Manager::qvBRAW_Manager() : m_queueMutex("") {
    m_clips.max_load_factor(1.0f);
}

// Release comes first because the codec and the clips depend on the SDK objects held by the
// instance. The factory is given back only once they are gone.
qvBRAW_Manager::~qvBRAW_Manager() {
    Release();
    delete m_worker;
    m_worker = nullptr;
    if (m_instance != nullptr) {
        m_instance->Release();
        delete m_instance;
        m_instance = nullptr;
    }
}

// Keeps two texts apart: errorText is stored in m_errorInfo, logLine goes to the log with the
// technical detail. It returns 1 so that a caller can return its result directly as the failure
// code.
int qvBRAW_Manager::failInit(const char* errorText, const qvUtf8String& logLine) {
    m_errorInfo = QvResult::error(errorText);
    managerLog("init").log(QV_LOG_ERR, logLine);
    return 1;
}

int qvBRAW_Manager::failWrongVersion() {
    return failInit(
        "Blackmagic RAW library has not the good version  - Please Reinstall our Software from our "
        "website",
        "qvBRAW_Manager init - BlackmagicRawAPI seems to be an old version.");
}

// Takes ownership of the instance, also when a later check fails. Returns 0 when the codec is
// ready and 1 otherwise; the checks run from the library to the factory to the version, so the
// stored error names the first thing that is missing.
int qvBRAW_Manager::init(qvBRAW_Instance* instance) {
    if (instance == nullptr) {
        managerLog("init").log(QV_LOG_ERR, "qvBRAW_Manager init - Instance is nullptr !");
        return 1;
    }
    // The comparison keeps an instance that is passed in a second time from being destroyed just
    // before it is used.
    if (m_instance != nullptr && m_instance != instance) {
        // The manager owns every instance it was given: the one it replaces goes now.
        m_instance->Release();
        delete m_instance;
    }
    m_instance = instance;
    // An error state is the precondition for running. failInit leaves one behind, so init can be
    // called again after a failure, while a call that finds a success state stops here with 1.
    if (!m_errorInfo.isError) {
        managerLog("init").log(QV_LOG_ERR, "m_errorInfo should be on Error at init");
        return 1;
    }
    m_errorInfo = QvResult::success();
    if (!instance->m_bmInit) {
        // A library of another size was found but never loaded: it is the wrong version all the same.
        if (instance->m_libraryOfAnotherSize)
            return failWrongVersion();
        return failInit(
            "Blackmagic RAW library hasn't been found - Please Reinstall our Software from our website",
            "qvBRAW_Manager init - Instance BMInit was false");
    }
    if (instance->m_factory == nullptr)
        return failInit("Manager Init : Factory is nullptr",
                        "qvBRAW_Manager init - Instance Factory was nullptr");
    // The size is read from disk once more, so a library file that changed after it was loaded is
    // refused too.
    if (!instance->isTheDllLastVersion())
        return failWrongVersion();
    // The first argument makes a failed pipeline choice non-fatal here: a codec is still created,
    // without a record if there was none before. The CPU is asked for unless the instance allows
    // any pipeline.
    return initFromFramework(false, instance->m_anyPipeline, brawPipeline::kCpu, nullptr, nullptr);
}

// The interfaces obtained through the codec are released before the codec itself. Clips that still
// use the codec must be closed or cleared before this is called, as both callers do.
void qvBRAW_Manager::releaseCodecObjects() {
    zkRelease(m_manualDecoderFlow1);
    zkRelease(m_manualDecoderFlow2);
    zkRelease(m_resourceManager);
    zkRelease(m_configurationEx);
    zkRelease(m_configuration);
    zkRelease(m_codec);
}

// Replaces the codec and everything queried from it, in an order that matters: pipeline record,
// old codec down, new codec, pipeline setting, interfaces, callback, clips. The context and queue
// are used only for OpenCL and only when both are given. A missing GPU decoder or a refused
// pipeline setting is logged and tolerated; other failures end the call with 1.
int qvBRAW_Manager::initFromFramework(bool failOnPipelineError, bool anyPipeline, const uint32_t& pipeline,
                                      void* context, void* commandQueue) {
    if (m_instance == nullptr) {
        managerLog("initFromFramework").log(QV_LOG_ERR, "qvBRAW_Manager init - Instance is nullptr !");
        return 1;
    }
    // The last argument accepts any instruction set, so the AVX2 value does not filter devices
    // here. As the choice comes before the teardown, a failure with failOnPipelineError set
    // returns while the old codec and its clips are still in place. Without that flag, work goes
    // on with whatever record the instance holds, possibly none.
    if (!m_instance->initPipeline(pipeline, brawInstructionSet::kAvx2, anyPipeline, true) &&
        failOnPipelineError) {
        managerLog("initFromFramework").log(QV_LOG_ERR, "Pipeline Init Failed");
        return 1;
    }
    // Remembers which clips were closed so that the same ones can be reopened at the end. It stays
    // empty on the first call, when there is no codec yet.
    std::vector<uint64_t> closedClips;
    if (m_codec != nullptr) {
        // Queued work is flushed before the clips are closed, and the clips are closed before the
        // codec they were opened with is released.
        FlushQueue(qvBRAW_Request::kAnyQueue);
        for (auto& [id, clip] : m_clips) {
            clip->Close(true);
            closedClips.push_back(id);
        }
        releaseCodecObjects();
        if (m_callback != nullptr)
            m_callback->Release();
        delete m_callback;
        m_callback = nullptr;
    }
    HRESULT result = m_instance->m_factory->CreateCodec(&m_codec);
    if (result < 0 || m_codec == nullptr) {
        return failInit("Blackmagic Factory creation error : Abnormal error.",
                        "qvBRAW_Manager init - Failed to create IBlackmagicRaw (CreateCodec function) : " +
                            qvUtils::getHRESULTerrorMessage(result));
    }
    result = query(m_codec, IID_IBlackmagicRawConfiguration, m_configuration);
    if (result < 0 || m_configuration == nullptr) {
        return failInit("Impossible to Query BlackmagicRawConfiguraton from Codec",
                        "qvBRAW_Manager init - Impossible to query Configuration from Codec : " +
                            qvUtils::getHRESULTerrorMessage(result));
    }
    // Starts as success so that the CPU case, which sets no pipeline at all, is not taken for a
    // failure in the later test for the GPU decoder.
    HRESULT pipelineResult = S_OK;
    qvBRAW_GPU_Pipeline* record = m_instance->m_pipeline;
    // The host's own OpenCL context and queue take precedence over the device in the record.
    if (pipeline == brawPipeline::kOpenCL && context != nullptr && commandQueue != nullptr) {
        pipelineResult = m_configuration->SetPipeline(brawPipeline::kOpenCL, context, commandQueue);
        if (pipelineResult < 0) {
            managerLog("initFromFramework")
                .log(QV_LOG_ERR, "Impossible to Set OpenCL pipeline on new Codec: ",
                     qvUtils::getHRESULTerrorMessage(pipelineResult));
        }
        // The record keeps the host's pair, even after a refused SetPipeline, because
        // setCodecFromFrameWork compares against it. Without this the next call with the same pair
        // would look like a new queue and rebuild the codec again.
        if (record != nullptr) {
            record->context = context;
            record->commandQueue = commandQueue;
        }
    } else if (record != nullptr && record->pipeline != brawPipeline::kCpu && record->device != nullptr) {
        pipelineResult = m_configuration->SetFromDevice(record->device);
        if (pipelineResult < 0) {
            managerLog("initFromFramework")
                .log(QV_LOG_ERR, "Impossible to SetFromDevice on new Codec : ",
                     qvUtils::getHRESULTerrorMessage(pipelineResult));
        }
    }
    result = query(m_codec, IID_IBlackmagicRawConfigurationEx, m_configurationEx);
    if (result < 0 || m_configurationEx == nullptr)
        return failInit("Impossible to Get ConfigurationEx from Codec",
                        "Impossible to Get ConfigurationEx from Codec" +
                            qvUtils::getHRESULTerrorMessage(result));
    result = m_configurationEx->GetResourceManager(&m_resourceManager);
    if (result < 0 || m_resourceManager == nullptr) {
        return failInit("Impossible to Get ResourceManager from ConfigurationEx",
                        "Impossible to Get ResourceManager from ConfigurationEx" +
                            qvUtils::getHRESULTerrorMessage(result));
    }
    result = query(m_codec, IID_IBlackmagicRawManualDecoderFlow1, m_manualDecoderFlow1);
    if (result < 0 || m_manualDecoderFlow1 == nullptr)
        return failInit("Impossible to Get ManualDecoderCPU from Codec",
                        "Impossible to Get ManualDecoderCPU from Codec" +
                            qvUtils::getHRESULTerrorMessage(result));
    // The second decoder flow is asked for only when a GPU pipeline was accepted. It is optional:
    // on failure the pointer is put to null and the codec stays usable through the first flow.
    if (pipelineResult >= 0 && record != nullptr && record->pipeline != brawPipeline::kCpu) {
        result = query(m_codec, IID_IBlackmagicRawManualDecoderFlow2, m_manualDecoderFlow2);
        if (result < 0 || m_manualDecoderFlow2 == nullptr) {
            m_manualDecoderFlow2 = nullptr;
            managerLog("initFromFramework")
                .log(QV_LOG_ERR, "Impossible to Get ManualDecoderGPU from Codec",
                     qvUtils::getHRESULTerrorMessage(result));
        }
    }
    m_callback = new qvBRAW_Manager_Callback();
    result = m_codec->SetCallback(m_callback);
    if (result < 0)
        return failInit("Blackmagic Callback setting error : Abnormal error.",
                        "qvBRAW_Manager init - Failed to set IBlackmagicRawCallback!");
    logCodecConfiguration();
    // Runs last, once the new codec has its pipeline and callback, since reload is given that
    // codec.
    for (uint64_t id : closedClips)
        m_clips[id]->reload(m_codec);
    return 0;
}

// Leaves before any SDK query when info logging is off. The results of the queries are not
// checked; each variable is therefore given a starting value that can be logged as it is.
void qvBRAW_Manager::logCodecConfiguration() {
    if (!g_logger.isLoggingActivated(QV_LOG_INFO) || m_configuration == nullptr)
        return;
    uint32_t threads = 0;
    uint32_t maxThreads = 0;
    m_configuration->GetCPUThreads(&threads);
    m_configuration->GetMaxCPUThreadCount(&maxThreads);
    bool supported[4] = {false, false, false, false};
    // The order of this array fixes the meaning of supported[0] to supported[3] in the log below:
    // CPU, CUDA, Metal, OpenCL. Both have to change together.
    const uint32_t pipelines[4] = {brawPipeline::kCpu, brawPipeline::kCuda, brawPipeline::kMetal,
                                   brawPipeline::kOpenCL};
    for (int i = 0; i < 4; ++i)
        m_configuration->IsPipelineSupported(pipelines[i], &supported[i]);
    bool perFrame = false;
    m_configuration->GetWriteMetadataPerFrame(&perFrame);
    BrawStringRef version = nullptr;
    m_configuration->GetVersion(&version);
    BrawStringRef cameraVersion = nullptr;
    m_configuration->GetCameraSupportVersion(&cameraVersion);
    uint32_t current = brawPipeline::kCpu;
    // Only the pipeline is wanted, so null is passed for the context and the command queue.
    m_configuration->GetPipeline(&current, nullptr, nullptr);
    managerLog("logCodecConfiguration")
        .log(QV_LOG_INFO, "Thread : \n", "    - Count : ", threads, "\n", "    - MaxCount : ", maxThreads,
             "\n", "Pipeline supported : \n", "    - CPU : ", static_cast<int>(supported[0]), "\n",
             "    - CUDA : ", static_cast<int>(supported[1]), "\n",
             "    - METAL : ", static_cast<int>(supported[2]), "\n",
             "    - OPENCL : ", static_cast<int>(supported[3]), "\n", "General Infos : \n",
             "    - Current Pipeline : ", currentPipelineLabel(current), "\n",
             "    - WriteMetadataPerFrame : ", static_cast<int>(perFrame), "\n",
             "    - Version : ", zkSdkString::takeText(version), "\n",
             "    - Camera Supported Version : ", zkSdkString::takeText(cameraVersion));
}

// Creates a geometry through the instance's factory, so it works without a codec. On S_OK the
// caller holds the object and has to release it. A missing factory or a null object is reported as
// E_POINTER, and anything but S_OK is logged and returned before the geometry is touched.
HRESULT qvBRAW_Manager::createGeometryForClip(IBlackmagicRawClipGeometry** geometry) {
    HRESULT result = m_instance != nullptr && m_instance->m_factory != nullptr
                         ? m_instance->m_factory->CreateClipGeometry(geometry)
                         : E_POINTER;
    if (result == S_OK && *geometry == nullptr)
        result = E_POINTER;
    if (result != S_OK) {
        managerLog("createGeometryForClip")
            .log(QV_LOG_ERR, "Impossible to Create Clip Geometry .. ",
                 qvUtils::getHRESULTerrorMessage(result));
        return result;
    }
    (*geometry)->SetDesqueeze(brawGeometryMode::kOff);
    // Desqueeze, like the flip below, is first switched off explicitly and then turned on if the
    // manager's setting asks for it, so the outcome does not depend on SDK defaults.
    if (m_geometryFromMetadata)
        (*geometry)->SetDesqueeze(brawGeometryMode::kFromMetadata);
    (*geometry)->SetFlip(brawGeometryMode::kOff);
    if (m_flipVertical) {
        managerLog("createGeometryForClip").log(QV_LOG_INFO, "Opening Clip with Flip Vertical");
        (*geometry)->SetFlip(brawGeometryMode::kFlipVertical);
    }
    return S_OK;
}

// Returns 0 when nothing has to change or the rebuild worked, and 1 when it failed. Here a
// pipeline that cannot be found is an error, unlike in init.
int qvBRAW_Manager::setCodecFromFrameWork(const QV_GPU_DEVICE_FRAMEWORK& framework, void* context,
                                          void* commandQueue) {
    const char* name = frameworkName(framework);
    managerLog("setCodecFromFrameWork")
        .log(QV_LOG_INFO, "Setting Codec to Framework : ",
             (name != nullptr ? qvUtf8String(name) : qvUtf8String(std::to_string(framework))));
    // A framework outside the three GPU ones leaves the CPU as the pipeline asked for. The unknown
    // framework also allows any pipeline, but that matters only if a rebuild takes place: with a
    // CPU record already present, the call ends without one.
    uint32_t asked = brawPipeline::kCpu;
    if (framework == QV_GPU_DEVICE_FRAMEWORK_METAL)
        asked = brawPipeline::kMetal;
    else if (framework == QV_GPU_DEVICE_FRAMEWORK_OPENCL)
        asked = brawPipeline::kOpenCL;
    else if (framework == QV_GPU_DEVICE_FRAMEWORK_CUDA)
        asked = brawPipeline::kCuda;
    const bool anyPipeline = framework == QV_GPU_DEVICE_FRAMEWORK_UNKNOWN;
    const qvBRAW_GPU_Pipeline* record = m_instance != nullptr ? m_instance->m_pipeline : nullptr;
    if (record == nullptr || record->pipeline != asked)
        return initFromFramework(true, anyPipeline, asked, context, commandQueue);
    // A matching pipeline is not enough for OpenCL, as buffers and queues belong to a context. The
    // same context with a different queue already counts as new, while a null context or queue
    // never forces a rebuild.
    const bool newOpenCLQueue = framework == QV_GPU_DEVICE_FRAMEWORK_OPENCL && context != nullptr &&
                                commandQueue != nullptr &&
                                (context != record->context || commandQueue != record->commandQueue);
    if (!newOpenCLQueue) {
        managerLog("setCodecFromFrameWork")
            .log(QV_LOG_INFO, "Pipeline already set - No need to do anything here");
        return 0;
    }
    managerLog("setCodecFromFrameWork")
        .log(QV_LOG_WARN, "OpenCL Pipeline asked twice but not with same context / command queue !");
    return initFromFramework(true, anyPipeline, asked, context, commandQueue);
}

// Jobs are flushed first so that no clip is destroyed under running work, then the clips go, then
// the codec objects, then the callback the codec was using. The instance stays, and the destructor
// calls this before it releases that.
long qvBRAW_Manager::Release() {
    managerLog("Release").log(QV_LOG_INFO, "Releasing Global Manager");
    if (m_codec != nullptr)
        m_codec->FlushJobs();
    {
        // The braces limit the lock to clearing the map, so the mutex is free again before the
        // codec objects are released.
        zkWaitLock<std::mutex> lock(m_clipsMutex, "m_clipsMutex", managerLog("Release"));
        m_clips.clear();
    }
    releaseCodecObjects();
    delete m_callback;
    m_callback = nullptr;
    m_abandonedTrimJobs.clear();
    return 0;
}
