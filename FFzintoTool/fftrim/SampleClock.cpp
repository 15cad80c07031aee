#include "fftrim/SampleClock.h"

#include <cstdlib>
#include <numeric>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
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

bool SampleClock::learn(const AVFrame* frame) {
    const int64_t first = place(frame);
    if (m_learnt == 0) {
        m_boundary = first + frame->nb_samples;
    } else {
        m_spacing = std::gcd(m_spacing, static_cast<int64_t>(frame->nb_samples));
    }
    return ++m_learnt < kLearntFrames;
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

int64_t SampleClock::place(const AVFrame* frame) {
    int64_t first = frame->pts != AV_NOPTS_VALUE ? samplesOf(frame->pts) : m_expected;
    // The frame's time marks a sample less than one frame after its first, unless the sound has a gap.
    if (m_countsFromFirstFrame && m_expected != INT64_MIN &&
        m_expected >= first - frame->nb_samples - m_tolerance && m_expected <= first + m_tolerance) {
        first = m_expected;
    }
    if (coarse() && frame->pts != AV_NOPTS_VALUE) {
        const int64_t boundary = nearestBoundary(first);
        if (boundary != INT64_MIN && std::llabs(boundary - first) <= m_tolerance) {
            first = boundary;
            // FFmpeg's tools count on from the frame before while its time lies within one and a half ticks.
        } else if (m_expected != INT64_MIN && std::llabs(m_expected - first) <= 3 * m_tolerance) {
            first = m_expected;
        }
    }
    m_expected = first == INT64_MIN ? INT64_MIN : first + frame->nb_samples;
    return first;
}
