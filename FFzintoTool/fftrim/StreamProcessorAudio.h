#pragma once

#include "fftrim/AudioChunker.h"
#include "fftrim/AvPacket.h"
#include "fftrim/Exception.h"
#include "fftrim/SampleClock.h"
#include "fftrim/StreamProcessorBase.h"

#include <functional>
#include <memory>
#include <optional>

struct AVFrame;

namespace StreamProcessor {

// Decodes an audio stream and re-encodes it with its own codec, cutting the frames that hold the start
// and the end so that the output begins and ends on the exact sample. The kept samples are re-chunked into
// the encoder's frames, so nothing is inserted at the cut. Decoding starts the codec's pre-roll before the
// start, so that the first kept samples decode as they would in the whole stream. Frames are cut and timed
// by their samples' places in the stream (see SampleClock), also where its time base is coarser than a
// sample.
class Audio : public Base {
public:
    bool durationWarned = false;
    int64_t lastPts = INT64_MIN;

    Audio(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outputStream,
          cJSON* result);

    // Decodes the packet and writes the packets its samples complete; true when one was written. A packet
    // the pre-roll decoded already is passed over.
    bool ProcessPacket(AVPacket* packet) override;
    // Encodes what the decoder and the chunker still hold, the last frame short, and drains the encoder;
    // silence after the last sample pushes out the samples an encoder keeps when drained.
    void Flush() override;
    // Cuts and retimes one decoded frame; false when nothing of it is kept.
    bool prepareFrame(AVFrame* frame);
    // Where decoding starts, in the input's time base: the codec's pre-roll before the start.
    int64_t PrerollStart() const;
    // The stream's time base cannot place a sample: its frame boundaries are to be learnt from its
    // beginning.
    bool NeedsSampleClockLearnt() const;
    // Decodes the stream's first packets, which read gives (false at the stream's end), until their frame
    // boundaries are known.
    void LearnSampleClock(const std::function<bool(AVPacket*)>& read);
    // Decodes a packet read from PrerollStart() on, before those the trim reads: it is passed over when the
    // trim reads it again.
    void Preroll(AVPacket* packet);
    // The decoder refused the stream's last packet read, at this time of the stream: where the file's end cut
    // it short (a reader that splits the sound into frames, as MPEG-TS's, does not tell), the sound ends
    // before it; another packet after it fails the trim. Empty when every packet decoded.
    const std::optional<Exception>& Undecodable() const { return undecodable; }
    int64_t UndecodablePts() const { return undecodablePts; }

protected:
    // Decodes the packet and encodes and writes what it completes; true when a packet was written.
    bool preparePacket(AVPacket* packet) override;

private:
    // The samples the decoder needs before a sample to decode it as in the whole stream.
    int prerollSamples() const;
    // False when the packet ends before the pre-roll.
    bool reachesStart(const AVPacket& packet);
    // Removes count samples from the front of the frame's buffers.
    void dropLeadingSamples(AVFrame* frame, int count, int bytesPerSample);
    // Encodes the kept part of every frame the decoder has ready from the packet at pts.
    bool encodeDecodedFrames(int64_t pts);
    // The decoder's next frame; false when it has none, or refused the packet at pts.
    bool nextFrame(int64_t pts);
    void holdUndecodable(const Exception& error, int64_t pts);
    // Encodes the kept part of the frame.
    bool encodeFrame(AVFrame* frame);
    // Encodes silence from the end of the samples kept up to the frame, where the clock finds a gap in the
    // sound before it: the samples after the gap keep their place.
    bool keepGapBefore(const AVFrame* frame);
    // Encodes the whole frames the chunker holds, with last also the rest.
    bool encodeChunks(bool last);
    // Fails where the samples a sample trim asks for leave some over the last whole group of the encoder's,
    // which no output can end on. Another stream's last frame ends with its last whole group, at most a few
    // samples before the trim's end (in frame mode, the video's).
    void checkEndsOnRequestedSample() const;
    bool writeEncodedPackets();
    // Ends the packet with the last kept sample: the encoder pads its last frame (with silence) to a whole
    // one, which would lengthen the track.
    void endAtLastSample(AVPacket* packet) const;

    std::optional<Exception> undecodable;
    int64_t undecodablePts = INT64_MIN;
    std::unique_ptr<AudioChunker> chunker;
    AvPacketPtr encoded = allocPacket();
    SampleClock clock;
    // The first kept sample and the one after the last kept (INT64_MAX: to the end), and the sample the
    // output counts from, in samples of the stream's time.
    int64_t startSample = 0;
    int64_t endSample = INT64_MAX;
    int64_t originSample = 0;
    // Packets ending at or before this time are not decoded: they are before the pre-roll (or, where the
    // clock counts from the stream's first frame, none).
    int64_t decodeFrom = INT64_MIN;
    // Packets ending at or before this time were decoded by the pre-roll.
    int64_t prerolledUntil = INT64_MIN;
};

} // namespace StreamProcessor
