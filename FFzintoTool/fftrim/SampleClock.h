#pragma once

#include "fftrim/AvFrame.h"

#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

struct AVStream;

// Where the decoded frames of an audio stream lie, in samples from the time 0 of its stream (a time t is
// sample t x rate), as FFmpeg's tools count them: from the first frame's time on, each sample after the
// one before. Where the stream's time base is finer than a sample, a frame's time tells its place. Where
// it is coarser (Matroska, WebM and FLV count milliseconds, AVI whole packets), the time is rounded and
// only places the frame within half a tick: a frame is then placed where the frame before it ended, or
// on the frame boundaries of the stream's beginning (whole codec frames from its second frame on), where
// one lies within half a tick of its time. A frame whose time, and the end of its packet, lie more than one
// and a half ticks past where it would follow the frame before lies after a gap in the sound, which no
// samples fill (see placedAfterGap). A DVD LPCM packet is timed by the first of the writer's frames that
// begins inside it, and the samples before that frame continue the packet before: each frame is placed where
// the one before it ended, from the stream's first frame on, unless its time lies beyond what such a packet
// can hold (the sound has a gap); a packet in which no writer's frame begins (the stream's last) has no time
// of its own, and the reader times it by the packet before. The writer's frames have one length, learnt from
// the packets' times where a tick is finer than a sample: the samples of a packet after a gap that come
// before the frame its time marks end the writer's frame before the gap (see splitAtGap).
class SampleClock {
public:
    explicit SampleClock(const AVStream& stream);

    // A tick of the time base is longer than a sample.
    bool coarse() const;
    // The frames are placed by those before them: they are decoded from the stream's first one on, and a
    // frame placed after the end of the one before lies after a gap in the sound.
    bool countsFromFirstFrame() const;
    // Where the frame's time lies past a gap in the sound and its first samples end the writer's frame before
    // the gap, splits off the samples from the marked frame on: returned as a frame of their own (the same
    // buffers and time), to be placed after the frame, which keeps the samples before the gap and no time
    // (it follows the frame before). Null where the frame lies whole on one side of a gap, or the writer's
    // frames are not known.
    AvFramePtr splitAtGap(AVFrame* frame) const;
    // Places the frame (see place) and learns the frame boundaries from it: the frames decoded from the
    // stream's beginning, in order, until learnt.
    int64_t learn(const AVFrame* frame);
    // Enough of the stream's beginning has been seen to know its frame boundaries.
    bool learnt() const;
    // The frames decoded next follow no frame placed before (decoding starts again after a seek).
    void restart();
    // The frame's first sample; the frame after it is expected where it ends.
    int64_t place(const AVFrame* frame);
    // The frame placed last lies after a gap in the sound: a DVD LPCM packet's time lies past what it can
    // hold after the end of the frame before; another frame's time, and the end its packet's duration gives
    // it, lie past where it would begin and end after the frame before by more than the stream's times stray
    // without a gap (see countsOnWithin).
    bool placedAfterGap() const;

private:
    // The first sample of a frame that has a time.
    int64_t placeTimed(const AVFrame* frame);
    // The first sample of a DVD LPCM packet, which follows the frame before unless it lies after a gap;
    // learns the writer's frames from its time.
    int64_t writerPacketStart(const AVFrame* frame, bool afterGap);
    // Where the stream's times are coarser than a sample, the frame boundary or the end of the frame before
    // that a frame's rounded first sample stands for; else that sample.
    int64_t snapped(int64_t first) const;
    // How far past the end of the frame before a frame's time may lie and still follow it: one and a half
    // ticks and the sample the rounding adds; a frame further on lies after a gap.
    int64_t countsOnWithin() const;
    // The end that its packet's duration gives the frame lies further past where it ends after the frame
    // placed last than countsOnWithin; true where the duration is unknown. A reader may time a frame by the
    // end of its packet, moving its time and not its end: FFmpeg's Ogg reader times Vorbis so where the block
    // size changes.
    bool endsPastFollowing(const AVFrame* frame) const;
    // A time of the stream in samples, rounded to the nearest.
    int64_t samplesOf(int64_t time) const;
    // The boundary nearest the sample, or INT64_MIN when no boundary is known.
    int64_t nearestBoundary(int64_t sample) const;
    // Learns the writer's frame length from a DVD LPCM packet's time, the first sample of a writer's frame;
    // anew: the packet does not follow the one before (the first, or after a gap), its frames begin there.
    void learnWriterFrame(int64_t mark, bool anew);
    // The samples from the sample to the next beginning of a writer's frame; 0 when its length is unknown.
    int64_t samplesToWriterFrame(int64_t sample) const;
    // The frame's time, in samples, lies past what it or the frame placed last with a time can hold after the
    // end of the frame placed last.
    bool followsGap(const AVFrame* frame) const;

    AVRational m_timeBase;
    int m_sampleRate;
    bool m_countsFromFirstFrame;
    // How far a rounded time may lie from its sample.
    int64_t m_tolerance;
    // The end of the frame placed last; INT64_MIN before the first.
    int64_t m_expected = INT64_MIN;
    // The frame placed last lies after a gap.
    bool m_afterGap = false;
    // The samples of the frame placed last with a time.
    int64_t m_timedLength = 0;
    // Frames learnt, the end of the first one (a boundary), and the greatest common divisor of the later
    // frames' lengths (0 until one is known).
    int m_learnt = 0;
    int64_t m_boundary = INT64_MIN;
    int64_t m_spacing = 0;
    // DVD LPCM: the first sample of the writer's frame marked last (INT64_MIN before the first), and the
    // greatest common divisor of the distances between the marks without a gap between them (0 until one
    // is known).
    int64_t m_writerMark = INT64_MIN;
    int64_t m_writerFrame = 0;
};
