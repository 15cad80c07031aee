#pragma once

#include "fftrim/AudioChunker.h"
#include "fftrim/AvPacket.h"
#include "fftrim/StreamProcessorBase.h"

#include <memory>

struct AVFrame;

namespace StreamProcessor {

// Decodes an audio stream and re-encodes it with its own codec, cutting the frames that hold the start
// and the end so that the output begins and ends on the exact sample. The kept samples are re-chunked into
// the encoder's frames, so nothing is inserted at the cut. Decoding starts the codec's pre-roll before the
// start, so that the first kept samples decode as they would in the whole stream.
class Audio : public Base {
public:
    bool durationWarned = false;
    int64_t lastPts = INT64_MIN;

    Audio(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outputStream,
          cJSON* result);

    // Decodes the packet and writes the packets its samples complete; true when one was written.
    bool ProcessPacket(AVPacket* packet) override;
    // Encodes what the decoder and the chunker still hold, the last frame short, and drains the encoder;
    // silence after the last sample pushes out the samples an encoder keeps when drained.
    void Flush() override;
    // Cuts and retimes one decoded frame; false when nothing of it is kept.
    bool prepareFrame(AVFrame* frame);
    // Where decoding starts, in the input's time base: the codec's pre-roll before the start.
    int64_t PrerollStart() const;
    // Decodes a packet read from PrerollStart() on, its samples not kept; false, without decoding it, for a
    // packet that reaches past the start or has no duration: the trim reads it.
    bool Preroll(AVPacket* packet);

protected:
    // Decodes the packet and encodes and writes what it completes; true when a packet was written.
    bool preparePacket(AVPacket* packet) override;

private:
    // The samples the decoder needs before a sample to decode it as in the whole stream.
    int prerollSamples() const;
    // False when the packet ends before the pre-roll, or was decoded already.
    bool reachesStart(const AVPacket& packet);
    // Removes count samples from the front of the frame's buffers.
    void dropLeadingSamples(AVFrame* frame, int count, int bytesPerSample);
    // Encodes the kept part of every frame the decoder has ready.
    bool encodeDecodedFrames();
    // Encodes the whole frames the chunker holds, with last also the rest.
    bool encodeChunks(bool last);
    bool writeEncodedPackets();
    // Ends the packet with the last kept sample: the encoder pads its last frame (with silence) to a whole
    // one, which would lengthen the track.
    void endAtLastSample(AVPacket* packet) const;

    std::unique_ptr<AudioChunker> chunker;
    AvPacketPtr encoded = allocPacket();
    // Packets ending at or before this time are not decoded: they are before the pre-roll, or decoded
    // already.
    int64_t decodedUntil = INT64_MIN;
};

} // namespace StreamProcessor
