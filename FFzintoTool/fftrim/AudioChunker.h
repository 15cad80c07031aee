#pragma once

#include <cstdint>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct SwrContext;

// Turns the decoded samples of an audio stream into the frames its encoder takes: converted to the
// encoder's sample format (libswresample) where it differs, queued in FFmpeg's audio FIFO and cut into
// frames of the encoder's frame size, each timed by the samples before it. Nothing is added to the samples
// but the silence asked for, at the end and in a gap of the sound: only the last frame may be shorter, and it
// holds whole groups of the samples the encoder codes together.
class AudioChunker {
public:
    // group: the samples the encoder codes together.
    AudioChunker(const AVCodecContext* encoder, int group);
    ~AudioChunker();
    AudioChunker(const AudioChunker&) = delete;
    AudioChunker& operator=(const AudioChunker&) = delete;

    // Queues the frame's samples; the first frame's PTS is the time of the first sample.
    void push(const AVFrame* frame);
    // Queues that many samples of silence after the samples pushed (none when nothing was pushed).
    void pushSilence(int samples);
    // Queues silence from the end of the samples pushed towards the time, in the encoder's time base, at
    // most a second of it: the sound has a gap there. The samples queued; 0 when nothing was pushed or the
    // time is not after their end.
    int fillGapTowards(int64_t pts);
    // The time just after the last sample pushed, silence left out, in the encoder's time base.
    int64_t end() const;
    // The samples queued past the last whole group: the last frame leaves them out.
    int over() const;
    // The next frame for the encoder (owned by the chunker, valid until the next call): a whole one, or
    // with last also what remains; null when there is none.
    AVFrame* pop(bool last);

private:
    int queued() const;
    // The frame in the encoder's sample format.
    const AVFrame* converted(const AVFrame* frame);
    void queueSilence(int samples);
    void release();

    const AVCodecContext* m_encoder;
    // 0 when the encoder takes frames of any size: each push then gives one frame.
    int m_frameSize;
    int m_group;
    SwrContext* m_resampler = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_converted = nullptr;
    AVFrame* m_chunk = nullptr;
    int64_t m_startPts;
    // Samples pushed (silence at the end left out) and samples popped.
    int64_t m_samplesIn = 0;
    int64_t m_samplesOut = 0;
};
