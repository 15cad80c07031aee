#pragma once

// What a module behind the R3D SDK interface (R3DSDK.h) exports: one C entry point
// (kR3DModuleEntrySymbol) that hands out a table of functions. Only C types cross the boundary, so a
// module can be built from this file alone. Texts handed out belong to the caller, who gives them back
// through releaseText; a clip handle lives from openClip to destroyClip.

#include <cstddef>
#include <cstdint>

inline constexpr const char* kR3DLibraryName = "REDR3D.dylib";
inline constexpr const char* kR3DModuleEntrySymbol = "DunmarrowR3DModuleFunctions";
inline constexpr uint32_t kR3DModuleVersion = 1;

extern "C" {

struct R3DModuleClip;

// Called on the module's trim thread: a status, the caller's user data, a frame number and a value that
// carries nothing. True lets the job go on.
typedef bool (*R3DModuleTrimCallback)(int status, void* userData, size_t frameNumber,
                                      unsigned long long unused);

struct R3DModuleFunctions {
    uint32_t version;
    int (*initialize)(unsigned int optionalComponents);
    void (*finalize)(void);
    char* (*expectedRmdPath)(const char* clipPath);
    void (*releaseText)(char* text);

    // Null with the load status when the clip cannot be used.
    R3DModuleClip* (*openClip)(const char* path, int* loadStatus);
    // Waits for a running trim of the clip to end.
    void (*closeClip)(R3DModuleClip* clip);
    void (*closeFileHandles)(R3DModuleClip* clip);
    void (*destroyClip)(R3DModuleClip* clip);

    uint64_t (*videoFrameCount)(R3DModuleClip* clip);
    bool (*rmdSidecarPresent)(R3DModuleClip* clip);
    // lastFrame is kept. 0 when the job started on the module's thread.
    int (*createTrimFrom)(R3DModuleClip* clip, const char* destinationFolder, uint64_t firstFrame,
                          uint64_t lastFrame, bool includeAudio, void* userData,
                          R3DModuleTrimCallback callback);

    char* (*absoluteTimecode)(R3DModuleClip* clip, uint64_t frame);
    size_t (*metadataCount)(R3DModuleClip* clip);
    char* (*metadataItemKey)(R3DModuleClip* clip, size_t index);
    char* (*metadataItemAsString)(R3DModuleClip* clip, size_t index);
    size_t (*videoTrackCount)(R3DModuleClip* clip);
    float (*timecodeFramerate)(R3DModuleClip* clip);
    float (*videoAudioFramerate)(R3DModuleClip* clip);
    size_t (*audioBlockCountAndSize)(R3DModuleClip* clip, size_t* maxBlockSize);
    size_t (*width)(R3DModuleClip* clip);
    size_t (*height)(R3DModuleClip* clip);
    uint64_t (*audioSampleCount)(R3DModuleClip* clip);
    size_t (*audioChannelCount)(R3DModuleClip* clip);
};

typedef const R3DModuleFunctions* (*R3DModuleEntryFunction)(void);
}
