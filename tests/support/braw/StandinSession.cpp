/*
 * Sets up an in-process factory, codec, resource manager and decoder flow, and releases them again
 * when the session ends. Clips are opened on the session's codec, while instances made here take
 * their own reference to its factory. The recorder is one shared object, so two sessions must not
 * overlap.
 */
#include "support/braw/StandinSession.h"

#include "support/braw/BrawClipFile.h"

#include "Manager/Clip.h"
#include "Manager/Instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dmtest {

StandinSession::StandinSession() {
    recorder().reset();
    factory = DunmarrowBrawCreateFactory();
    factory->CreateCodec(&codec);
    IBlackmagicRawConfigurationEx* configuration = nullptr;
    // The configuration interface is needed only to reach the resource manager, so it is released
    // at once.
    codec->QueryInterface(IID_IBlackmagicRawConfigurationEx, reinterpret_cast<void**>(&configuration));
    configuration->GetResourceManager(&resources);
    configuration->Release();
    codec->QueryInterface(IID_IBlackmagicRawManualDecoderFlow1, reinterpret_cast<void**>(&flow));
}

StandinSession::~StandinSession() {
    // Jobs are flushed while the session still holds its interfaces; the recorder is cleared last,
    // after the releases.
    codec->FlushJobs();
    flow->Release();
    resources->Release();
    codec->Release();
    factory->Release();
    recorder().reset();
}

std::shared_ptr<qvBRAW_Clip> StandinSession::openClip(const BrawClipFile& file, const std::string& path,
                                                      uint64_t id) {
    auto clip = std::make_shared<qvBRAW_Clip>(id, file.write(path));
    const QvResult result = clip->openAndInit(codec, nullptr);
    EXPECT_FALSE(result.isError) << result.messageText();
    return clip;
}

std::vector<std::string> StandinSession::recorded(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const std::string& call : recorder().calls()) {
        if (call.rfind(prefix, 0) == 0)
            calls.push_back(call);
    }
    return calls;
}

qvBRAW_Instance* makeInProcessInstance(StandinSession& sdk, const std::string& folder) {
    writeLibraryOfExpectedSize(folder);
    auto* instance = new qvBRAW_Instance(QV_PLUGIN_HALVANE_DESKTOP);
    instance->m_bmInit = true;
    instance->m_frameworkFolder.SetFromUtf8Str(folder.c_str());
    // The session releases its own reference in its destructor, so the instance's pointer needs a
    // separate one.
    sdk.factory->AddRef();
    instance->m_factory = sdk.factory;
    return instance;
}

void writeLibraryOfExpectedSize(const std::string& folder) {
    // Plain concatenation: the folder must end with '/'.
    const std::filesystem::path directory = folder + "BlackmagicRawAPI.framework/Versions/A";
    std::filesystem::create_directories(directory);
    std::ofstream out(directory / "BlackmagicRawAPI", std::ios::binary | std::ios::trunc);
    out.close();
    // The file was just truncated to empty, so growing it fills it with zero bytes; only its size
    // matches a library.
    std::filesystem::resize_file(directory / "BlackmagicRawAPI", 3506416);
}

} // namespace dmtest
