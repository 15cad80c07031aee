/*
 * Loads the R3D module at run time and forwards calls to the function table it hands out.
 * InitializeSdk finds, loads and checks the library and then publishes its table in g_module; a
 * Clip copies that pointer when it is built and goes through its own copy from then on.
 * InitializeSdk therefore has to succeed before a Clip is made, while a Clip already open doesn't
 * look at g_module again.
 */
#include "Special_Codecs/R3DSDK.h"

#include "FileSystem/qvFileSystem.h"
#include "Platform/qvModuleProbe.h"
#include "Special_Codecs/R3DModuleAPI.h"

#include <dlfcn.h>
#include <unistd.h>

namespace R3DSDK {

namespace {

// Set by InitializeSdk and cleared by FinalizeSdk, both on the command thread. A loaded library stays
// loaded: clips opened with it keep using it.
const R3DModuleFunctions* g_module = nullptr;

// Copies before releasing, since the module owns the memory's release; a null text becomes an
// empty string and is not given back.
std::string takeText(const R3DModuleFunctions* module, char* text) {
    if (text == nullptr)
        return std::string();
    std::string copy(text);
    module->releaseText(text);
    return copy;
}

} // namespace

InitializeStatus InitializeSdk(const char* libraryFolder, unsigned int optionalComponents) {
    // Ends an earlier start first, so that g_module is null on every failure return below.
    FinalizeSdk();
    // Joined without a separator, hence the folder's closing '/': "/sdk/" gives
    // "/sdk/REDR3D.dylib".
    const std::string path = std::string(libraryFolder != nullptr ? libraryFolder : "") + kR3DLibraryName;
    if (access(path.c_str(), F_OK) != 0)
        return InitializeLibraryNotFound;
    // dlopen runs the library's initialisers inside this process, so the probe has to answer
    // before it.
    if (!qvModuleProbe::loadsSafely(path))
        return InitializeLibraryInvalid;
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return InitializeLibraryInvalid;
    const auto entry = reinterpret_cast<R3DModuleEntryFunction>(dlsym(library, kR3DModuleEntrySymbol));
    const R3DModuleFunctions* module = entry != nullptr ? entry() : nullptr;
    // The version is checked before another member of the table is used, because a different
    // version could lay the table out differently.
    if (module == nullptr || module->version != kR3DModuleVersion) {
        dlclose(library);
        return InitializeLibraryInvalid;
    }
    // g_module is still null here, so a module that refuses to start is never finalized.
    if (module->initialize(optionalComponents) != 0)
        return InitializeRefused;
    g_module = module;
    return InitializeOk;
}

void FinalizeSdk() {
    if (g_module != nullptr)
        g_module->finalize();
    // Clearing the pointer makes a second call do nothing and makes clips built from now on report
    // LoadSdkNotStarted.
    g_module = nullptr;
}

std::string ExpectedRmdPath(const char* clipPath) {
    if (g_module == nullptr || clipPath == nullptr)
        return std::string();
    return takeText(g_module, g_module->expectedRmdPath(clipPath));
}

// Without a module or a path, the status keeps its LoadSdkNotStarted default and m_clip stays
// null, which the other methods test.
Clip::Clip(const char* utf8Path) : m_module(g_module) {
    if (m_module == nullptr || utf8Path == nullptr)
        return;
    // The SDK would wait on a FIFO for a writer; a folder or a device is no clip either.
    if (qvFileSystem::isExistingNonRegularFile(utf8Path)) {
        m_status = LoadNotAClip;
        return;
    }
    int status = LoadNotAClip;
    m_clip = m_module->openClip(utf8Path, &status);
    // The handle decides, not the status: a null handle reported with status 0 becomes
    // LoadNotAClip, so LoadOk always comes with a usable handle.
    m_status = m_clip != nullptr ? LoadOk : static_cast<LoadStatus>(status != LoadOk ? status : LoadNotAClip);
}

Clip::~Clip() {
    if (m_clip != nullptr)
        m_module->destroyClip(m_clip);
}

// Runs call on the open clip, or returns fallback when there is none, so the getters need no check
// of their own. Result is deduced from the fallback, which is why callers write size_t{0} or
// uint64_t{0}: a plain 0 would narrow the answer to int.
template <typename Result, typename Call>
Result Clip::ask(Result fallback, Call call) const {
    return m_clip != nullptr ? call(*m_module, m_clip) : fallback;
}

void Clip::Close() {
    if (m_clip != nullptr)
        m_module->closeClip(m_clip);
}

void Clip::CloseFileHandles() {
    if (m_clip != nullptr)
        m_module->closeFileHandles(m_clip);
}

uint64_t Clip::VideoFrameCount() const {
    return ask(uint64_t{0},
               [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.videoFrameCount(c); });
}

bool Clip::RmdSidecarPresent() const {
    return ask(false, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.rmdSidecarPresent(c); });
}

std::string Clip::AbsoluteTimecode(size_t frame) const {
    return ask(std::string(), [frame](const R3DModuleFunctions& m, R3DModuleClip* c) {
        return takeText(&m, m.absoluteTimecode(c, frame));
    });
}

size_t Clip::MetadataCount() const {
    return ask(size_t{0}, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.metadataCount(c); });
}

std::string Clip::MetadataItemKey(size_t index) const {
    return ask(std::string(), [index](const R3DModuleFunctions& m, R3DModuleClip* c) {
        return takeText(&m, m.metadataItemKey(c, index));
    });
}

std::string Clip::MetadataItemAsString(size_t index) const {
    return ask(std::string(), [index](const R3DModuleFunctions& m, R3DModuleClip* c) {
        return takeText(&m, m.metadataItemAsString(c, index));
    });
}

size_t Clip::VideoTrackCount() const {
    return ask(size_t{0}, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.videoTrackCount(c); });
}

float Clip::TimecodeFramerate() const {
    return ask(0.0f, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.timecodeFramerate(c); });
}

float Clip::VideoAudioFramerate() const {
    return ask(0.0f, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.videoAudioFramerate(c); });
}

// Without an open clip the answer is 0 and maxBlockSize is not written, so the caller should set
// it beforehand.
size_t Clip::AudioBlockCountAndSize(size_t* maxBlockSize) const {
    return ask(size_t{0}, [maxBlockSize](const R3DModuleFunctions& m, R3DModuleClip* c) {
        return m.audioBlockCountAndSize(c, maxBlockSize);
    });
}

size_t Clip::Width() const {
    return ask(size_t{0}, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.width(c); });
}

size_t Clip::Height() const {
    return ask(size_t{0}, [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.height(c); });
}

uint64_t Clip::AudioSampleCount() const {
    return ask(uint64_t{0},
               [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.audioSampleCount(c); });
}

size_t Clip::AudioChannelCount() const {
    return ask(size_t{0},
               [](const R3DModuleFunctions& m, R3DModuleClip* c) { return m.audioChannelCount(c); });
}

// CreateStarted only says that the job began; its progress and outcome reach callback on the
// module's thread. userData must therefore stay valid until the trim has ended, which Close on the
// source waits for. A source that did not open answers CreateInvalidParameter, like a null folder
// or callback.
CreateStatus Clip::CreateTrimFrom(const Clip& source, const char* destinationFolder, uint64_t firstFrame,
                                  uint64_t lastFrame, bool includeAudio, void* userData,
                                  TrimCallback callback) {
    if (destinationFolder == nullptr || callback == nullptr)
        return CreateInvalidParameter;
    return source.ask(CreateInvalidParameter, [&](const R3DModuleFunctions& m, R3DModuleClip* c) {
        // The module's number is passed on unchanged, so its codes have to match the CreateStatus
        // values.
        return static_cast<CreateStatus>(
            m.createTrimFrom(c, destinationFolder, firstFrame, lastFrame, includeAudio, userData, callback));
    });
}

} // namespace R3DSDK
