#pragma once

// RED's R3D SDK as this program calls it: starting and releasing it, opening a clip, reading its
// figures and metadata, and trimming it on the SDK's own thread. The SDK's library is loaded at run time
// from the folder given to InitializeSdk; a vendor build can put RED's own client behind these names.

#include <cstddef>
#include <cstdint>
#include <string>

struct R3DModuleClip;
struct R3DModuleFunctions;

namespace R3DSDK {

enum InitializeStatus : int {
    InitializeOk = 0,
    InitializeLibraryNotFound = 1,
    InitializeLibraryInvalid = 2,
    InitializeRefused = 3,
};

enum LoadStatus : int {
    LoadOk = 0,
    LoadFileNotFound = 1,
    LoadNotAClip = 2,
    LoadSdkNotStarted = 3,
};

// Answers of CreateTrimFrom (0, 4, 5, 10, 11) and of the trim callback (1 to 3, 6 to 9).
enum CreateStatus : int {
    CreateStarted = 0,
    CreateFrameAdded = 1,
    CreateDone = 2,
    CreateOutOfMemory = 3,
    CreateRequestOutOfRange = 4,
    CreateInvalidParameter = 5,
    CreateErrorReadingSource = 6,
    CreateErrorCreatingOutput = 7,
    CreateErrorWritingOutput = 8,
    CreateUnknownError = 9,
    CreateRedOneFirmwareUnsupported = 10,
    CreateInvalidOutputPath = 11,
};

// Called on the SDK's thread with a CreateStatus, the user data, the frame number (counted in the
// source clip) and a value that carries nothing; true lets the job go on.
using TrimCallback = bool (*)(int status, void* userData, size_t frameNumber, unsigned long long unused);

// libraryFolder ends with '/' and holds the SDK's library; no optional components are known (0).
InitializeStatus InitializeSdk(const char* libraryFolder, unsigned int optionalComponents);
// Harmless when the SDK is not started.
void FinalizeSdk();
// Where the clip's RMD sidecar is, whether or not it exists; empty while the SDK is not started.
std::string ExpectedRmdPath(const char* clipPath);

class Clip {
public:
    explicit Clip(const char* utf8Path);
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    LoadStatus Status() const { return m_status; }
    // Waits for a running trim of the clip to end.
    void Close();
    void CloseFileHandles();

    uint64_t VideoFrameCount() const;
    bool RmdSidecarPresent() const;
    std::string AbsoluteTimecode(size_t frame) const;
    size_t MetadataCount() const;
    std::string MetadataItemKey(size_t index) const;
    std::string MetadataItemAsString(size_t index) const;
    size_t VideoTrackCount() const;
    float TimecodeFramerate() const;
    float VideoAudioFramerate() const;
    // The number of audio blocks; the largest block size goes to maxBlockSize.
    size_t AudioBlockCountAndSize(size_t* maxBlockSize) const;
    size_t Width() const;
    size_t Height() const;
    uint64_t AudioSampleCount() const;
    size_t AudioChannelCount() const;

    // Trims frames firstFrame to lastFrame (both kept) of source into a new clip in destinationFolder.
    static CreateStatus CreateTrimFrom(const Clip& source, const char* destinationFolder, uint64_t firstFrame,
                                       uint64_t lastFrame, bool includeAudio, void* userData,
                                       TrimCallback callback);

private:
    template <typename Result, typename Call>
    Result ask(Result fallback, Call call) const;

    // The module the clip was opened with: the clip stays usable until it is destroyed.
    const R3DModuleFunctions* m_module = nullptr;
    R3DModuleClip* m_clip = nullptr;
    LoadStatus m_status = LoadSdkNotStarted;
};

} // namespace R3DSDK
