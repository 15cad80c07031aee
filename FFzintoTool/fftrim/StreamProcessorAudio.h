#pragma once

#include "fftrim/StreamProcessorBase.h"

struct AVFrame;

namespace StreamProcessor {

// Decodes an audio stream and re-encodes it with its own codec, cutting the frames that hold the start
// and the end so that the output begins and ends on the exact sample.
class Audio : public Base {
public:
    bool durationWarned = false;
    int64_t lastPts = INT64_MIN;

    Audio(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outputStream,
          cJSON* result);

    // Cuts and retimes one decoded frame; false when nothing of it is kept.
    bool prepareFrame(AVFrame* frame);

protected:
    bool preparePacket(AVPacket* packet) override;

private:
    // False when the packet ends before the start and need not be decoded.
    bool reachesStart(const AVPacket& packet);
    // Removes count samples from the front of the frame's buffers.
    void dropLeadingSamples(AVFrame* frame, int count, int bytesPerSample);
};

} // namespace StreamProcessor
