#include "fftrim/SampleClock.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

namespace {

// Frames from the stream's beginning that show its frame boundaries: a codec with frames of several
// lengths (Vorbis) shows its short ones there too.
constexpr int kLearntFrames = 8;

// Floor division, also of negative numbers.
int64_t floorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

SampleClock::SampleClock(const AVStream& stream)
    : m_timeBase(stream.time_base), m_sampleRate(stream.codecpar->sample_rate),
      m_countsFromFirstFrame(stream.codecpar->codec_id == AV_CODEC_ID_PCM_DVD),
      // Half a tick, in whole samples, and the sample the rounding of a time to samples may add.
      m_tolerance(static_cast<int64_t>(m_timeBase.num) * m_sampleRate /
                      (2 * static_cast<int64_t>(m_timeBase.den)) +
                  1) {}

bool SampleClock::countsFromFirstFrame() const {
    return m_countsFromFirstFrame;
}

bool SampleClock::coarse() const {
    return static_cast<int64_t>(m_timeBase.num) * m_sampleRate > m_timeBase.den;
}

int64_t SampleClock::samplesOf(int64_t time) const {
    return av_rescale_q_rnd(time, m_timeBase, AVRational{1, m_sampleRate}, AV_ROUND_NEAR_INF);
}

int64_t SampleClock::learn(const AVFrame* frame) {
    const int64_t first = place(frame);
    if (m_learnt == 0) {
        m_boundary = first + frame->nb_samples;
    } else {
        m_spacing = std::gcd(m_spacing, static_cast<int64_t>(frame->nb_samples));
    }
    ++m_learnt;
    return first;
}

bool SampleClock::learnt() const {
    return m_learnt >= kLearntFrames;
}

void SampleClock::restart() {
    m_expected = INT64_MIN;
}

int64_t SampleClock::nearestBoundary(int64_t sample) const {
    // Boundaries closer than twice the tolerance cannot tell a rounded time's frame.
    if (m_boundary == INT64_MIN || m_spacing <= 2 * m_tolerance) {
        return INT64_MIN;
    }
    return m_boundary + floorDivide(sample - m_boundary + m_spacing / 2, m_spacing) * m_spacing;
}

void SampleClock::learnWriterFrame(int64_t mark, bool anew) {
    // A time rounded to a tick coarser than a sample marks no exact sample.
    if (coarse()) {
        return;
    }
    if (!anew && m_writerMark != INT64_MIN) {
        m_writerFrame = std::gcd(m_writerFrame, mark - m_writerMark);
    }
    m_writerMark = mark;
}

int64_t SampleClock::samplesToWriterFrame(int64_t sample) const {
    if (m_writerFrame == 0) {
        return 0;
    }
    const int64_t beyond = (m_writerMark - sample) % m_writerFrame;
    return beyond < 0 ? beyond + m_writerFrame : beyond;
}

bool SampleClock::followsGap(const AVFrame* frame) const {
    // A packet in which no writer's frame begins (the stream's last) has no time of its own: the reader times
    // it by the packet before, up to that packet's length after its own first sample.
    const int64_t within = std::max<int64_t>(frame->nb_samples, m_timedLength);
    return m_expected != INT64_MIN && frame->pts != AV_NOPTS_VALUE &&
           m_expected < samplesOf(frame->pts) - within - m_tolerance;
}

AvFramePtr SampleClock::splitAtGap(AVFrame* frame) const {
    if (!m_countsFromFirstFrame || !followsGap(frame)) {
        return nullptr;
    }
    const int64_t before = samplesToWriterFrame(m_expected);
    if (before <= 0 || before >= frame->nb_samples) {
        return nullptr;
    }
    AvFramePtr after(av_frame_clone(frame));
    if (!after) {
        throw std::bad_alloc();
    }
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const int64_t offset = before * av_get_bytes_per_sample(format) * (planar ? 1 : channels);
    for (int plane = 0; plane < (planar ? channels : 1); ++plane) {
        after->extended_data[plane] += offset;
        if (plane < AV_NUM_DATA_POINTERS) {
            after->data[plane] = after->extended_data[plane];
        }
    }
    after->nb_samples = frame->nb_samples - static_cast<int>(before);
    frame->nb_samples = static_cast<int>(before);
    frame->pts = AV_NOPTS_VALUE;
    return after;
}

int64_t SampleClock::place(const AVFrame* frame) {
    int64_t first = m_expected;
    m_afterGap = false;
    if (frame->pts != AV_NOPTS_VALUE) {
        first = placeTimed(frame);
        m_timedLength = frame->nb_samples;
    }
    m_expected = first == INT64_MIN ? INT64_MIN : first + frame->nb_samples;
    return first;
}

bool SampleClock::placedAfterGap() const {
    return m_afterGap;
}

int64_t SampleClock::placeTimed(const AVFrame* frame) {
    if (m_countsFromFirstFrame) {
        m_afterGap = followsGap(frame);
        return snapped(writerPacketStart(frame, m_afterGap));
    }
    const int64_t first = snapped(samplesOf(frame->pts));
    m_afterGap = m_expected != INT64_MIN && first - m_expected > countsOnWithin() && endsPastFollowing(frame);
    return first;
}

int64_t SampleClock::writerPacketStart(const AVFrame* frame, bool afterGap) {
    const int64_t time = samplesOf(frame->pts);
    // The packet's time marks a sample less than one frame after its first, unless the sound has a gap.
    const bool follows = m_expected != INT64_MIN && !afterGap && m_expected <= time + m_tolerance;
    learnWriterFrame(time, !follows);
    return follows ? m_expected : time;
}

bool SampleClock::endsPastFollowing(const AVFrame* frame) const {
    if (frame->pkt_duration <= 0) {
        return true;
    }
    return samplesOf(frame->pts + frame->pkt_duration) - (m_expected + frame->nb_samples) > countsOnWithin();
}

int64_t SampleClock::snapped(int64_t first) const {
    if (!coarse()) {
        return first;
    }
    const int64_t boundary = nearestBoundary(first);
    if (boundary != INT64_MIN && std::llabs(boundary - first) <= m_tolerance) {
        return boundary;
    }
    // FFmpeg's tools count on from the frame before while its time lies within one and a half ticks.
    if (m_expected != INT64_MIN && std::llabs(m_expected - first) <= countsOnWithin()) {
        return m_expected;
    }
    return first;
}

int64_t SampleClock::countsOnWithin() const {
    return 3 * m_tolerance;
}
