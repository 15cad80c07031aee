#pragma once

#include "String/qvUtf8String.h"
#include "Trim/KX_MEDIA_FORMAT.h"

#include <cstdint>
#include <memory>
#include <vector>

// One trim asked for: frames start up to, not including, end of the input into the output. progress is
// the fraction done, written under the progress object's lock.
struct TrimAction {
    KX_MEDIA_FORMAT format = KX_MEDIA_FORMAT_UNKNOWN;
    qvUtf8String inputPath;
    qvUtf8String outputPath;
    uint64_t startFrame = 0;
    uint64_t endFrame = 0;
    float progress = 0.0f;

    // end - start, or 0 when the end is before the start.
    uint64_t frameCount() const { return endFrame > startFrame ? endFrame - startFrame : 0; }
};

// The trim command's actions in file order, shared with the progress object.
using TrimActionList = std::shared_ptr<std::vector<std::shared_ptr<TrimAction>>>;
