#pragma once

#include <cstddef>
#include <cstdint>

// The kind of a fix action; its value also indexes every per-kind list and map of FixProject.
enum PRPROJ_ACTION_ID : int32_t {
    replaceMediaPath = 0,
    fixMarkers_projectItem = 1,
    fixKeyFrames_projectItem = 2,
    fixKeyFrames_trackItem = 3,
    fixSubclip = 4,
    fixHardSubclip = 5,
    fixHoldFrame_trackItem = 6,
    unMergeClips = 7,
    setTrackItemInfos = 8,
    setSeqTrackOrder = 9,
    // A record whose kind was never set (10 is not used).
    noActionKind = 11,
};

inline constexpr size_t kPrProjActionKindCount = 10;
