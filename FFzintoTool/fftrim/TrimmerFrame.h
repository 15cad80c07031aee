#pragma once

#include "fftrim/TrimmerBase.h"

#include <cstdint>

struct AVPacket;

namespace Trimmer {

struct GopScan;

// Requests in frames of the main video stream: the trim keeps whole GOPs so that video is copied.
// Frame indices count the main stream's packets in file order from 0, discarded packets left out.
class Frame : public Base {
public:
    // PTS of the key frame where the output starts, and its display-order frame index.
    int64_t StartMainStreamGopMinPts = -1;
    int64_t StartMainStreamGopMinFrameIndex = -1;
    // First PTS no longer written (exclusive end), and the frame index that belongs to it. During the
    // scan also its state: -1 searching, -2 decide at the next GOP, -3 take the next GOP's smallest PTS.
    int64_t EndMainStreamGopMaxPts = -1;
    int64_t EndMainStreamGopMaxFrameIndex = -1;
    int64_t StartMainStreamFrameIndex = -1;
    int64_t EndMainStreamFrameIndex = -1;
    bool RemoveAudioStream = false;
    bool containsDiscardedFrames = false;
    // When not 0, the main video stream's DTS are generated from this offset.
    int64_t DtsManualWithOffset = 0;

    // Reads the frame-mode keys of the request.
    explicit Frame(const cJSON* request);

protected:
    void initializeParameters() override;
    std::unique_ptr<StreamProcessor::Base> newStreamProcessor(AVStream* stream) override;
    void checkTimeBaseConsistencyBetweenStreams() override;
    void getInfo() override;
    // FFmpeg's MPEG-TS reader seeks by DTS, and with B-frames a key packet's DTS lies frames before its
    // PTS: a seek to the start lands past the start's key packet. The seek goes back one frame further,
    // then twice as far each time, until that key packet is ahead; from the very beginning it always is.
    void seekToStart() override;
    // Index requests: where the frames up to the end frame are shown to end.
    int64_t askedEnd() const override;

    // Turns the requested frame indices into GOP bounds by reading the main stream once.
    void getFramingGops();

private:
    // Frame indices into GOP bounds, with their warnings.
    void framingFromIndices();
    std::unique_ptr<StreamProcessor::Base> newAudioProcessor(AVStream* stream,
                                                             const StreamTrimParameters& trim);
    std::unique_ptr<StreamProcessor::Base> newVideoProcessor(AVStream* stream,
                                                             const StreamTrimParameters& trim);
    // One main-stream packet of the scan; true once the scan has found what it looks for.
    bool scanPacket(GopScan& scan, const AVPacket& packet, bool hevc, int64_t total);
    // Fix the start (the end) once reached, from the GOP being closed; true when settled now (when known).
    bool settleStart(GopScan& scan);
    bool settleEnd(GopScan& scan);
    // Reading on from the input's position, the main stream's key packet at startPts comes before any
    // other packet of it shown at or after startPts.
    bool startKeyPacketAhead();

    // Where the frames of the main stream read up to the end frame are shown to end, -1 when not asked or
    // not found.
    int64_t endFramesExtent = -1;
};

} // namespace Trimmer
