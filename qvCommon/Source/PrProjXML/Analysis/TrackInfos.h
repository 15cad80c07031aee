#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <map>
#include <memory>

struct ProjectItemInfos;
struct TrackItemInfos;
struct TransitionInfos;

// One track of a sequence, held by value in its sequence.
struct TrackInfos {
    // 0 unresolved, 1 video, 2 audio, 3 caption data or audio mix.
    int32_t type = 0;
    qvUtf8String audioTrackType;
    // Keyed by the index in the track.
    std::map<int, std::weak_ptr<TrackItemInfos>> trackItems;
    std::map<int, std::weak_ptr<TransitionInfos>> transitions;
    // Style project item of a caption track.
    std::weak_ptr<ProjectItemInfos> parentStyle;
};
