// The stand-in for RED's R3D SDK library (test support, not the product): the functions of
// R3DModuleAPI.h over stand-in clip files. A trim runs on a thread of its own and calls back with
// status 1 once per frame, then 2 or the clip's injected final status.

#include "R3DStandinClip.h"

#include "Special_Codecs/R3DModuleAPI.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// An open clip together with its trim thread. The thread reads spec by reference, so the clip must
// neither move nor be deleted before join has returned.
struct R3DModuleClip {
    r3d_standin::ClipSpec spec;
    bool rmdSidecarPresent = false;
    std::thread trim;

    // Does nothing when no trim was started or it was joined already, so it can be called
    // repeatedly. It must not be reached from the trim callback, which runs on the very thread
    // being waited for.
    void join() {
        if (trim.joinable())
            trim.join();
    }
};

namespace {

using r3d_standin::ClipSpec;

// Allocates with malloc because releaseText frees with free. The extra byte holds the terminator,
// and the result is null when memory runs out.
char* copyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Succeeds only when no optional components are asked for.
int initialize(unsigned int optionalComponents) {
    return optionalComponents == 0 ? 0 : 1;
}

void finalize() {}

char* expectedRmdPath(const char* clipPath) {
    return copyText(r3d_standin::rmdPathOf(clipPath));
}

void releaseText(char* text) {
    std::free(text);
}

R3DModuleClip* openClip(const char* path, int* loadStatus) {
    std::optional<ClipSpec> spec = ClipSpec::load(path, *loadStatus);
    if (!spec)
        return nullptr;
    auto* clip = new R3DModuleClip{std::move(*spec), false, {}};
    // A value in the clip's JSON wins over the disk. The answer is settled at opening, so a
    // sidecar created later does not change it.
    clip->rmdSidecarPresent =
        clip->spec.rmdSidecarPresent.value_or(std::filesystem::exists(r3d_standin::rmdPathOf(path)));
    return clip;
}

// Waits for a running trim but keeps the object, so its figures can still be read until
// destroyClip.
void closeClip(R3DModuleClip* clip) {
    clip->join();
}

void closeFileHandles(R3DModuleClip*) {}

void destroyClip(R3DModuleClip* clip) {
    clip->join();
    delete clip;
}

uint64_t videoFrameCount(R3DModuleClip* clip) {
    return clip->spec.frameCount;
}

bool rmdSidecarPresent(R3DModuleClip* clip) {
    return clip->rmdSidecarPresent;
}

// Runs on the trim thread, and so do its callbacks. The output path is taken by value because the
// caller's string is gone once createTrimFrom returns.
void runTrim(const ClipSpec& spec, std::string output, uint64_t first, uint64_t last, void* userData,
             R3DModuleTrimCallback callback) {
    const std::chrono::milliseconds step(spec.trimFrameMs);
    for (uint64_t frame = first; frame <= last; ++frame) {
        std::this_thread::sleep_for(step);
        // A false answer cancels the trim: no file is written and no final status follows.
        if (!callback(1, userData, frame, 0))
            return;
    }
    // An injected final status is reported after all progress calls, and no output file is
    // created.
    if (spec.finalStatus != 2) {
        callback(spec.finalStatus, userData, last, 0);
        return;
    }
    const bool written = spec.writeTrimmed(output, first, last);
    // The file is already complete during this wait, although the caller has not yet been told.
    std::this_thread::sleep_for(step);
    callback(written ? 2 : 8, userData, last, 0);
}

// Returns 0 once the trim has started; its outcome arrives only through the callback, so userData
// must stay valid until then. The injected refusal comes before the checks of range (4) and
// destination (11).
int createTrimFrom(R3DModuleClip* clip, const char* destinationFolder, uint64_t firstFrame,
                   uint64_t lastFrame, bool includeAudio, void* userData, R3DModuleTrimCallback callback) {
    const ClipSpec& spec = clip->spec;
    if (spec.createStatus != 0)
        return spec.createStatus;
    if (firstFrame > lastFrame || lastFrame >= spec.frameCount)
        return 4;
    const std::filesystem::path folder(destinationFolder);
    // "A001_C001_001.R3D" trims to a file of the same name, so trimming it into its own folder is
    // refused as already existing.
    const std::filesystem::path output = folder / (r3d_standin::clipBaseName(spec.path) + "_001.R3D");
    if (!std::filesystem::is_directory(folder) || std::filesystem::exists(output))
        return 11;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier trim is
    // waited for first.
    clip->join();
    clip->trim =
        std::thread(runTrim, std::cref(spec), output.string(), firstFrame, lastFrame, userData, callback);
    return 0;
}

char* absoluteTimecode(R3DModuleClip* clip, uint64_t frame) {
    return copyText(clip->spec.timecodeOfFrame(frame));
}

size_t metadataCount(R3DModuleClip* clip) {
    return clip->spec.metadata.size();
}

// An index past the end gives null; otherwise the caller owns the copy and returns it through
// releaseText.
char* metadataItemKey(R3DModuleClip* clip, size_t index) {
    return index < clip->spec.metadata.size() ? copyText(clip->spec.metadata[index].first) : nullptr;
}

char* metadataItemAsString(R3DModuleClip* clip, size_t index) {
    return index < clip->spec.metadata.size() ? copyText(clip->spec.metadata[index].second) : nullptr;
}

size_t videoTrackCount(R3DModuleClip* clip) {
    return clip->spec.videoTrackCount;
}

// Falls back to the video rate when the clip sets no timecode rate of its own.
float timecodeFramerate(R3DModuleClip* clip) {
    return clip->spec.timecodeRate.value_or(clip->spec.frameRate());
}

float videoAudioFramerate(R3DModuleClip* clip) {
    return clip->spec.frameRate();
}

// Without audio or a block size the result is 0 and *maxBlockSize is left untouched.
size_t audioBlockCountAndSize(R3DModuleClip* clip, size_t* maxBlockSize) {
    if (!clip->spec.audio || clip->spec.audio->maxBlockSize == 0)
        return 0;
    if (maxBlockSize != nullptr)
        *maxBlockSize = clip->spec.audio->maxBlockSize;
    const uint64_t bytes = clip->spec.audio->sampleCount * clip->spec.audio->channels * 4;
    // Rounds up, at 4 bytes per sample and channel: 1000 samples in 2 channels are 8000 bytes, and
    // with blocks of 3000 that makes 10999 / 3000 = 3 blocks.
    return static_cast<size_t>((bytes + clip->spec.audio->maxBlockSize - 1) / clip->spec.audio->maxBlockSize);
}

size_t width(R3DModuleClip* clip) {
    return clip->spec.width;
}

size_t height(R3DModuleClip* clip) {
    return clip->spec.height;
}

uint64_t audioSampleCount(R3DModuleClip* clip) {
    return clip->spec.audio ? clip->spec.audio->sampleCount : 0;
}

size_t audioChannelCount(R3DModuleClip* clip) {
    return clip->spec.audio ? clip->spec.audio->channels : 0;
}

// Filled by position, so the order must match the struct's. Several entries, such as width, height
// and videoTrackCount, share one signature, and swapping them would still compile.
const R3DModuleFunctions kFunctions = {
    kR3DModuleVersion,
    initialize,
    finalize,
    expectedRmdPath,
    releaseText,
    openClip,
    closeClip,
    closeFileHandles,
    destroyClip,
    videoFrameCount,
    rmdSidecarPresent,
    createTrimFrom,
    absoluteTimecode,
    metadataCount,
    metadataItemKey,
    metadataItemAsString,
    videoTrackCount,
    timecodeFramerate,
    videoAudioFramerate,
    audioBlockCountAndSize,
    width,
    height,
    audioSampleCount,
    audioChannelCount,
};

} // namespace

// C linkage and default visibility let a loader find this by its plain name. The table is static,
// so the caller must not free it.
extern "C" __attribute__((visibility("default"))) const R3DModuleFunctions* DunmarrowR3DModuleFunctions() {
    return &kFunctions;
}
