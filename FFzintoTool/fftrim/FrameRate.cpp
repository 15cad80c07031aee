/*
 * Tries a stream's rate fields in turn and returns the first with both parts positive.
 */
#include "fftrim/FrameRate.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

bool isRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0;
}

} // namespace

AVRational streamFrameRate(const AVStream* stream) {
    if (isRate(stream->avg_frame_rate)) {
        return stream->avg_frame_rate;
    }
    if (isRate(stream->r_frame_rate)) {
        return stream->r_frame_rate;
    }
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && isRate(stream->time_base)) {
        // A time base of 1/25 gives 25/1, which takes one tick as one picture.
        return av_inv_q(stream->time_base);
    }
    return AVRational{0, 0};
}
