#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

struct TrackItemInfos;

// One transition on a track; times in ticks.
struct TransitionInfos {
    bool isAudio = false;
    int64_t start = 0;
    int64_t end = 0;
    qvUtf8String typeTransition;
    // The clip whose tail transition this is.
    std::weak_ptr<TrackItemInfos> inputTrackItem;
    // The clip whose head transition this is.
    std::weak_ptr<TrackItemInfos> outputTrackItem;
};
