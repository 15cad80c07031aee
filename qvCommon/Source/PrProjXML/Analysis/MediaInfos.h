#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ProjectItemInfos;
struct TrackItemInfos;

// One media file of the project, keyed by its normalised path. Tick fields hold the length of one
// frame or one audio sample, not a rate.
struct MediaInfos {
    qvUtf8String mediaPath;
    // In frames, or in samples for audio-only files.
    int64_t durationFile = 0;
    int64_t durationFileTicks = 0;
    int64_t timebaseFileFps = 0;
    // "video" or "audio".
    qvUtf8String mediaType;
    int64_t sampleRate = 0;
    int64_t sampleRateTicks = 0;
    double timebaseFile = 0.0;
    int64_t timebaseFileTicks = 0;
    bool isStillImage = false;
    bool isImageSequence = false;
    bool hasAudio = false;
    bool hasVideo = false;
    bool isProxy = false;
    bool isPreviewMedia = false;
    bool isFileShortcut = false;
    bool isOtherData = false;
    std::vector<std::weak_ptr<ProjectItemInfos>> projectItems;
    std::vector<std::weak_ptr<ProjectItemInfos>> proxyProjectItems;
    qvUtf8String conformAudioPath;
    qvUtf8String audioPeakPath;
    bool isUsed = false;
    std::vector<std::weak_ptr<TrackItemInfos>> originalAudioTrackItems;
    std::vector<std::weak_ptr<TrackItemInfos>> trackItemsDirectDep;
};
