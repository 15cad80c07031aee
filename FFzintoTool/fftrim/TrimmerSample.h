#pragma once

#include "fftrim/TrimmerBase.h"

#include <cstdint>

class SampleClock;
struct AVFrame;

namespace Trimmer {

// Requests in samples of the main audio stream: every audio stream is re-encoded at the cuts, video
// is not carried over.
class Sample : public Base {
public:
    // First and last sample to keep, counted over the main stream's decoded frames from 0.
    int64_t StartMainStreamSampleIndex = -1;
    int64_t EndMainStreamSampleIndex = -1;
    // Start and end in seconds.
    double StartTime = -1;
    double EndTime = -1;

    // Reads the sample-mode keys of the request.
    explicit Sample(const cJSON* request);

protected:
    void initializeParameters() override;
    std::unique_ptr<StreamProcessor::Base> newStreamProcessor(AVStream* stream) override;
    void checkTimeBaseConsistencyBetweenStreams() override;
    void getInfo() override;

    // Turns the sample indices into times by decoding the main stream from its beginning; returns where the
    // main stream's whole packets read end, in its time base.
    int64_t getFramingFrames();

private:
    // Sample indices into times, with their warnings.
    void timesFromIndices();
    // Places the decoded frame of the main stream, k samples after its first, and takes the times of the
    // sample indices it holds; k moves past it. True once every time asked for is found.
    bool timesInFrame(SampleClock& clock, const AVFrame* frame, int64_t& k);
};

} // namespace Trimmer
