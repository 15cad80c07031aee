#pragma once

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

// An FFmpeg frame owned by a unique pointer; freeing also drops the buffers it still references.
struct AvFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
