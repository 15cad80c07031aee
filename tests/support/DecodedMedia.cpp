/*
 * Turns media into values that tests can compare: picture hashes, picture times and audio samples.
 * videoFrameHashes and decodedAudio parse the output of the ffmpeg tool, while timedPictures
 * drives FFmpeg's libraries itself to get a time for each picture. The peak functions work on
 * plain sample vectors such as decodedAudio returns, and impulsePositions is peaksAbove with fixed
 * settings, reduced to positions.
 */
#include "support/DecodedMedia.h"

#include "fftrim/AvFrame.h"
#include "fftrim/AvPacket.h"
#include "support/TestMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/md5.h>
}

namespace dmtest {

namespace {

constexpr float kImpulseThreshold = 0.4f;
constexpr long kPeakWindow = 200;
constexpr long kImpulseGap = 1000;

// The index of the largest magnitude within kPeakWindow samples after from.
long peakAfter(const std::vector<float>& samples, long from) {
    const long end = std::min<long>(static_cast<long>(samples.size()), from + kPeakWindow);
    long peak = from;
    for (long i = from; i < end; ++i) {
        // The strict comparison keeps the earliest of equal magnitudes.
        if (std::fabs(samples[i]) > std::fabs(samples[peak])) {
            peak = i;
        }
    }
    return peak;
}

struct InputClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct DecoderFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// The MD5 of the picture's pixels, in hexadecimal.
std::string pixelHash(const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // Alignment 1 packs the rows without padding, so the hash does not depend on the decoder's
    // line sizes. A 4x2 picture in yuv420p takes 8 + 2 + 2 = 12 bytes.
    const int size = av_image_get_buffer_size(format, frame.width, frame.height, 1);
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(size, 0)));
    av_image_copy_to_buffer(pixels.data(), size, frame.data, frame.linesize, format, frame.width,
                            frame.height, 1);
    uint8_t digest[16];
    av_md5_sum(digest, pixels.data(), size);
    std::string hex;
    for (const uint8_t byte : digest) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Receives every picture the decoder has ready, timed in seconds.
void receivePictures(AVCodecContext* decoder, AVFrame* frame, AVRational timeBase,
                     std::vector<TimedPicture>& pictures) {
    // Any nonzero result ends the loop: the decoder wants another packet, has been drained, or
    // failed.
    while (avcodec_receive_frame(decoder, frame) == 0) {
        // The timestamp counts units of the time base: 3003 at 1/90000 is about 0.0334 seconds.
        pictures.push_back(
            {static_cast<double>(frame->best_effort_timestamp) * av_q2d(timeBase), pixelHash(*frame)});
        av_frame_unref(frame);
    }
}

} // namespace

std::vector<std::string> videoFrameHashes(const std::string& path) {
    std::istringstream lines(
        ffmpegOutput({"-noautorotate", "-i", path, "-map", "0:v:0", "-f", "framemd5", "-"}));
    std::vector<std::string> hashes;
    for (std::string line; std::getline(lines, line);) {
        // Lines starting with '#' are framemd5's header; each other line describes one picture,
        // with the hash as its last comma-separated field.
        if (!line.empty() && line[0] != '#') {
            hashes.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    for (std::string& hash : hashes) {
        hash.erase(0, hash.find_first_not_of(' '));
    }
    return hashes;
}

std::vector<float> decodedAudio(const std::string& path) {
    const std::string bytes = ffmpegOutput({"-i", path, "-map", "0:a:0", "-ac", "1", "-f", "f32le", "-"});
    // Four bytes make one sample; the division drops an incomplete one at the end.
    std::vector<float> samples(bytes.size() / sizeof(float));
    memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

Peak peakNear(const std::vector<float>& samples, long position, long radius) {
    Peak peak;
    // Both ends of the range count: position 100 with radius 10 covers 90 to 110, cut to the
    // samples that exist.
    const long end = std::min<long>(static_cast<long>(samples.size()), position + radius + 1);
    for (long i = std::max<long>(0, position - radius); i < end; ++i) {
        // The peak starts at magnitude 0, so an empty or silent range leaves position at -1.
        if (std::fabs(samples[i]) > peak.magnitude) {
            peak = {i, std::fabs(samples[i])};
        }
    }
    return peak;
}

std::vector<long> impulsePositions(const std::vector<float>& samples) {
    std::vector<long> positions;
    for (const Peak& peak : peaksAbove(samples, kImpulseThreshold, kImpulseGap)) {
        positions.push_back(peak.position);
    }
    return positions;
}

std::vector<Peak> peaksAbove(const std::vector<float>& samples, float level, long gap) {
    std::vector<Peak> peaks;
    for (long i = 0; i < static_cast<long>(samples.size());) {
        if (std::fabs(samples[i]) < level) {
            ++i;
            continue;
        }
        // The search starts 100 samples before the crossing, or at 0: a crossing at 5000 searches
        // 4900 to 5099. If the peak is at 5010 and gap is 1000, scanning goes on at 6010.
        const long peak = peakAfter(samples, std::max<long>(0, i - kPeakWindow / 2));
        peaks.push_back({peak, std::fabs(samples[peak])});
        i = peak + gap;
    }
    return peaks;
}

std::vector<TimedPicture> timedPictures(const std::string& path) {
    AVFormatContext* opened = avformat_alloc_context();
    if (opened == nullptr) {
        throw std::bad_alloc();
    }
    // The context is allocated by hand so that this flag is set before the input is opened.
    opened->flags |= AVFMT_FLAG_GENPTS;
    // On failure avformat_open_input frees the context itself, so the smart pointer takes
    // ownership only after this check.
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
        throw std::runtime_error("FFmpeg cannot open " + path);
    }
    const std::unique_ptr<AVFormatContext, InputClose> input(opened);
    const AVCodec* codec = nullptr;
    // Failing to read the stream information and finding no decodable video stream both end as a
    // negative index.
    const int index = avformat_find_stream_info(input.get(), nullptr) < 0
                          ? -1
                          : av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0) {
        throw std::runtime_error("FFmpeg finds no video stream in " + path);
    }
    const AVStream* stream = input->streams[index];
    const std::unique_ptr<AVCodecContext, DecoderFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        throw std::runtime_error("FFmpeg cannot decode the video of " + path);
    }
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        throw std::runtime_error("FFmpeg cannot decode the video of " + path);
    }
    const AvPacketPtr packet = allocPacket();
    const AvFramePtr frame(av_frame_alloc());
    std::vector<TimedPicture> pictures;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // Pictures are fetched after each accepted packet, which keeps the decoder ready for the
        // next one. A packet it rejects is skipped, and its pictures are missing from the result.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) == 0) {
            receivePictures(decoder.get(), frame.get(), stream->time_base, pictures);
        }
        av_packet_unref(packet.get());
    }
    // A null packet starts draining; without it the pictures held back for reordering would be
    // lost.
    avcodec_send_packet(decoder.get(), nullptr);
    receivePictures(decoder.get(), frame.get(), stream->time_base, pictures);
    // The sort is stable, so pictures with equal times stay in the order the decoder gave them.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const TimedPicture& a, const TimedPicture& b) { return a.time < b.time; });
    return pictures;
}

} // namespace dmtest
