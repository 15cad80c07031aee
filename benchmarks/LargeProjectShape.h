#pragma once

#include "support/ProjectGenerator.h"

#include <algorithm>
#include <cstdint>

// A ProjectGenerator shape whose XML is about `megabytes` large, half in clips (with their media,
// sources and markers) and half in track items (with their transitions and effects).
inline dmtest::ProjectGenerator::Shape largeProjectShape(int megabytes) {
    // Measured sizes of one clip of a bin and of one track slot of a sequence.
    constexpr int64_t kClipBytes = 4100;
    constexpr int64_t kTrackSlotBytes = 4600;
    dmtest::ProjectGenerator::Shape shape;
    shape.bins = 50;
    shape.sequences = 10;
    const int64_t half = static_cast<int64_t>(megabytes) * 1024 * 1024 / 2;
    const int64_t tracks = shape.videoTracks + shape.audioTracks;
    shape.clipsPerBin = static_cast<int>(std::max<int64_t>(1, half / (kClipBytes * shape.bins)));
    shape.itemsPerTrack =
        static_cast<int>(std::max<int64_t>(2, half / (kTrackSlotBytes * shape.sequences * tracks)));
    return shape;
}
