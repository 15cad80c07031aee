/*
 * Finds the GOPs that frame a requested range of main-stream frames and chooses how audio and
 * video streams are then trimmed. getFramingGops feeds main-stream packets to scanPacket, whose
 * state lives in a GopScan, and settleStart and settleEnd fix the bounds as key packets arrive.
 * getInfo reports these bounds, while initializeParameters takes them from the request or from the
 * same scan and turns them into times. The input must be open and the main stream chosen before a
 * scan. Frame indices count packets in file order, but a key frame's index is corrected to display
 * order before it is compared with them.
 */
#include "fftrim/TrimmerFrame.h"

#include "fftrim/AvPacket.h"
#include "fftrim/Exception2.h"
#include "fftrim/FrameRate.h"
#include "fftrim/LeadingPictures.h"
#include "fftrim/Options.h"
#include "fftrim/RequestKeys.h"
#include "fftrim/SingleStreamReading.h"
#include "fftrim/StreamProcessorAudio.h"
#include "fftrim/StreamProcessorRaw.h"
#include "fftrim/StreamProcessorVideo.h"
#include "fftrim/TrimmerCallbacks.h"

#include <cJSON.h>

#include <algorithm>
#include <cstring>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Trimmer {

namespace {

// End states of the scan, kept in EndMainStreamGopMaxPts until the end is known.
constexpr int64_t kEndSearching = -1;
// The end frame is shown after the key frame of the GOP just finished, so the following GOP gives
// the bound.
constexpr int64_t kEndAtNextGop = -2;
// The bounding GOP held no frame shown after its key, so the lowest PTS of the GOP after it is
// taken instead.
constexpr int64_t kEndAtNextGopSmallestPts = -3;

// Timing of one GOP, gathered while its packets are read. A keyPts of -1 means that no key frame
// has filled it yet.
struct Gop {
    int64_t keyPts = -1;
    // Display-order index of the key frame: frames shown before it push it back.
    int64_t keyDisplayIndex = -1;
    // Drops below keyPts when the GOP has pictures shown before its key frame.
    int64_t smallestPts = INT64_MAX;
    // Lowest PTS above the key's. It stays INT64_MAX while no such frame has been read, which
    // settleEnd tests.
    int64_t nextPtsAfterKey = INT64_MAX;
};

// The writers of MPEG program streams (MPEG-PS, DVD VOB, VCD and SVCD).
bool isProgramStreamWriter(const AVOutputFormat* format) {
    static const char* const kNames[] = {"mpeg", "vob", "dvd", "svcd", "vcd"};
    for (const char* name : kNames) {
        // The whole name must match, so "mpegts" is not taken for "mpeg".
        if (strcmp(format->name, name) == 0) {
            return true;
        }
    }
    return false;
}

// Gives 0 when the total is unknown and stops at 1, because a scan reads on past the end frame to
// find its GOP bound: with a total of 100, index 25 gives 0.25 and index 124 gives 1.
float scanFraction(int64_t frameIndex, int64_t total) {
    if (total <= 0) {
        return 0.0f;
    }
    return static_cast<float>(std::min(frameIndex, total)) / static_cast<float>(total);
}

// The ProRes and DNxHD profiles their codec tags stand for.
int profileOfTag(uint32_t tag) {
    static const struct {
        uint32_t tag;
        int profile;
    } kProfiles[] = {{MKTAG('a', 'p', 'c', 'o'), 0}, {MKTAG('a', 'p', 'c', 's'), 1},
                     {MKTAG('a', 'p', 'c', 'n'), 2}, {MKTAG('a', 'p', 'c', 'h'), 3},
                     {MKTAG('a', 'p', '4', 'h'), 4}, {MKTAG('a', 'p', '4', 'q'), 5},
                     {MKTAG('A', 'V', 'd', 'n'), 0}, {MKTAG('A', 'V', 'd', 'h'), 4}};
    for (const auto& entry : kProfiles) {
        if (entry.tag == tag) {
            return entry.profile;
        }
    }
    // For a tag not listed, the caller's profile stays unknown.
    return FF_PROFILE_UNKNOWN;
}

// One frame of the stream in its time base, at least 1.
int64_t frameDuration(const AVStream* stream) {
    const AVRational rate = streamFrameRate(stream);
    // At 25 fps in a 1/12800 time base this gives 512. An unknown rate, or a frame shorter than
    // one tick, gives 1: seekToStart uses the value as its first step back, and a step of 0 would
    // loop forever.
    return rate.num > 0 ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), stream->time_base)) : 1;
}

// Converts ticks to seconds: 450000 in a 1/90000 time base gives 5.0. Zero is returned before the
// division, so it stays exactly 0 for the comparisons in initializeParameters.
double secondsOfPts(int64_t pts, AVRational tb) {
    return pts == 0 ? 0.0 : static_cast<double>(pts) * tb.num / tb.den;
}

} // namespace

// The state of one GOP scan over the main stream.
struct GopScan {
    // Index in file order of the last counted packet. Discarded packets do not advance it.
    int64_t frameIndex = -1;
    // Index of the GOP being read; -1 means no key packet has come yet.
    int64_t gopCount = -1;
    // The lowest int64 value, so the first DTS passes the increase check.
    int64_t previousDts = INT64_MIN;
    // Grows more negative with each packet that has no DTS; settleStart copies it to
    // DtsManualWithOffset.
    int64_t dtsOffsetSum = 0;
    // Both flags stay set once their frame has been read; the bounds are settled later, at a key
    // packet or at the input's end.
    bool startReached = false;
    bool endReached = false;
    // When a key packet arrives, this still describes the finished GOP until the settle methods
    // have run.
    Gop current;
    Gop previous;
};

Frame::Frame(const cJSON* request) {
    StartMainStreamFrameIndex = GetInt(request, "StartMainStreamFrameIndex", "trim_in_v");
    EndMainStreamFrameIndex = GetInt(request, "EndMainStreamFrameIndex", "trim_out_v");
    StartMainStreamGopMinPts = GetInt(request, "StartMainStreamGopMinPts");
    EndMainStreamGopMaxPts = GetInt(request, "EndMainStreamGopMaxPts");
    RemoveAudioStream = GetInt(request, "RemoveAudioStream") > 0;
    // The field is left alone when the key is absent, so a missing key is not read as an offset. A
    // scan that settles the start replaces the value.
    if (Get_cJSON(request, "DtsManualWithOffset") != nullptr) {
        DtsManualWithOffset = GetInt(request, "DtsManualWithOffset");
    }
}

void Frame::checkTimeBaseConsistencyBetweenStreams() {
    checkStartTimeInStreams(true);
}

// Reports the framing GOPs without rendering. It returns with no bounds in the result when no main
// stream can be selected or neither frame index is set; other bad ranges make getFramingGops
// throw.
void Frame::getInfo() {
    static const MainStreamTexts texts = {
        "The file contains more than 1 video streams. Be careful in choosing the main one.", nullptr,
        "The file cannot be processed in the given mode because it contains no video stream.",
        "MainStreamIndex %i does not point to a video stream in the file."};
    if (!selectMainStream(AVMEDIA_TYPE_VIDEO, texts)) {
        return;
    }
    if (StartMainStreamFrameIndex < 0 && EndMainStreamFrameIndex < 0) {
        Trimmer::Message(LogLevel::Error,
                         "StartMainStreamFrameIndex and EndMainStreamFrameIndex are not set ..");
        return;
    }
    getFramingGops();
    cJSON_AddNumberToObject(result, "StartMainStreamGopMinPts",
                            static_cast<double>(StartMainStreamGopMinPts));
    cJSON_AddNumberToObject(result, "EndMainStreamGopMaxPts", static_cast<double>(EndMainStreamGopMaxPts));
    cJSON_AddNumberToObject(result, "StartMainStreamGopMinFrameIndex",
                            static_cast<double>(StartMainStreamGopMinFrameIndex));
    cJSON_AddNumberToObject(result, "EndMainStreamGopMaxFrameIndex",
                            static_cast<double>(EndMainStreamGopMaxFrameIndex));
    if (containsDiscardedFrames) {
        cJSON_AddNumberToObject(result, "contains_discarded_frames", 1);
    }
    if (DtsManualWithOffset != 0) {
        cJSON_AddNumberToObject(result, "dtsOffset", static_cast<double>(DtsManualWithOffset));
    }
    startTime = StartMainStreamGopMinPts * av_q2d(inputContext->streams[mainStreamIndex]->time_base);
    checkTimeBaseConsistencyBetweenStreams();
}

// Scans from the file's beginning and leaves the bounds in the StartMainStreamGop and
// EndMainStreamGop fields. With closed GOPs of 12 frames, PTS equal to the frame number, S = 15
// and E = 30, the start is PTS 12, settled when key 24 arrives. Key 36 shows that the end lies in
// the GOP of key 24, and key 48 sets the end to PTS 37, the frame after key 36.
void Frame::getFramingGops() {
    const int64_t S = StartMainStreamFrameIndex;
    const int64_t E = EndMainStreamFrameIndex;
    if (mainStreamIndex < 0) {
        throw Exception("MainStreamIndex is not set.");
    }
    // Starting at frame 0 with no end would keep the whole file.
    if (S < 1 && E < 0) {
        throw Exception(
            "Neither StartMainStreamFrameIndex nor EndMainStreamFrameIndex is set to trim anything.");
    }
    // An unset start is -1 and passes, since it is below any valid end.
    if (E >= 0 && S >= E) {
        throw Exception("StartMainStreamFrameIndex >= EndMainStreamFrameIndex");
    }
    StartMainStreamGopMinPts = -1;
    StartMainStreamGopMinFrameIndex = -1;
    // Until the bound is known this field holds the state of settleEnd, so it has to be reset
    // before each scan.
    EndMainStreamGopMaxPts = kEndSearching;
    EndMainStreamGopMaxFrameIndex = -1;
    endFramesExtent = -1;

    const SingleStreamReading reading(inputContext, mainStreamIndex);
    // Indices are counted from the first packet read, so starting anywhere else would shift them
    // all.
    if (!atBeginning() && av_seek_frame(inputContext, -1, INT64_MIN, AVSEEK_FLAG_BACKWARD) < 0) {
        Trimmer::Message(LogLevel::Warning, "av_seek_frame failed when LLONG_MIN asked - trying with 0");
        const int ret = av_seek_frame(inputContext, -1, 0, AVSEEK_FLAG_BACKWARD);
        if (ret < 0) {
            throw Exception2(__FILE__, __LINE__, "getFramingGops", ret,
                             "Failed to get the stream's begining by av_seek_frame().");
        }
    }
    Trimmer::Message(LogLevel::Info, "GetFramingGops with %lld and %lld", static_cast<long long>(S),
                     static_cast<long long>(E));

    const AVStream* main = inputContext->streams[mainStreamIndex];
    const bool hevc = main->codecpar->codec_id == AV_CODEC_ID_HEVC;
    // Used for the progress fraction alone; it does not limit the scan.
    const int64_t total = E >= 0 ? E : (main->nb_frames != 0 ? main->nb_frames : main->duration);
    Trimmer::Progress(0, 0.0f);

    GopScan scan;
    std::optional<LeadingPictures> leading;
    if (timedInFileOrder(*main)) {
        leading.emplace(*main->codecpar);
    }
    AvPacketPtr packet = allocPacket();
    bool ended = false;
    while (!ended && readPacket(packet.get(), "getFramingGops")) {
        if (packet->stream_index == mainStreamIndex) {
            if (leading && leading->leadsKey(*packet)) {
                // Cut in the file's order, only a closed GOP keeps its pictures as shown.
                throw Exception(
                    "Stream %i (%s) read from AVI has open GOPs: AVI gives its pictures no times, "
                    "and only closed GOPs are cut without them.",
                    mainStreamIndex, avcodec_get_name(main->codecpar->codec_id));
            }
            // True once the bounds asked for are known, which spares reading the rest of the file.
            ended = scanPacket(scan, *packet, hevc, total);
        }
        av_packet_unref(packet.get());
    }
    // No key packet follows the last GOP to close it, so the bounds are tried once more here.
    // Bounds already settled are left as they are.
    settleStart(scan);
    if (E >= 0) {
        settleEnd(scan);
    }
    // Without a start bound, PTS 0 with frame index -1 stands for an untrimmed beginning.
    if (StartMainStreamGopMinPts < 0) {
        StartMainStreamGopMinPts = 0;
        StartMainStreamGopMinFrameIndex = -1;
    }
    // The extent covers too few frames when the end frame was never reached, so askedEnd has to
    // fall back to the base class.
    if (!scan.endReached) {
        endFramesExtent = -1;
    }
    if (EndMainStreamGopMaxPts < 0) {
        // The input ended before the GOP bound after the end frame: the trim runs to the input's end, which
        // holds the frames asked for unless it ended before the end frame.
        endPastMainStream = E >= 0 && !scan.endReached;
        EndMainStreamGopMaxPts = 0;
        EndMainStreamGopMaxFrameIndex = -1;
    }
    Trimmer::Progress(0, 1.0f);
}

// Takes one main-stream packet into the scan and returns true when no more are needed. The order
// matters: the settle methods judge the finished GOP before a key packet replaces it, and the
// reached flags are updated last, so a key packet that is itself the start frame opens its own GOP
// first.
bool Frame::scanPacket(GopScan& scan, const AVPacket& packet, bool hevc, int64_t total) {
    const int64_t S = StartMainStreamFrameIndex;
    const int64_t E = EndMainStreamFrameIndex;
    // AV_NOPTS_VALUE is the lowest int64, so after a packet without a DTS the next DTS is accepted
    // whatever its value.
    if (packet.dts != AV_NOPTS_VALUE && packet.dts <= scan.previousDts) {
        throw Exception("Unsupported container format: DTS does not increase monotonously in stream %i",
                        mainStreamIndex);
    }
    scan.previousDts = packet.dts;

    const bool key = packet.flags & AV_PKT_FLAG_KEY;
    if (key && packet.pts == AV_NOPTS_VALUE) {
        // An MXF file cut short has lost its index, which times the pictures: nothing tells where a GOP
        // starts.
        throw Exception("Input file %s gives a key frame of the main stream %i no time: its frames cannot be "
                        "placed.",
                        inputFile, mainStreamIndex);
    }
    // Packets marked for discard, and HEVC packets ahead of the first key frame, take no frame
    // index, so the indices asked for count the remaining frames only.
    if ((packet.flags & AV_PKT_FLAG_DISCARD) || (hevc && scan.gopCount < 0 && !key)) {
        containsDiscardedFrames = true;
    } else {
        ++scan.frameIndex;
    }
    if (scan.frameIndex >= 0) {
        Trimmer::Progress(0, scanFraction(scan.frameIndex, total));
    }

    if (key) {
        // With no end frame asked for, the start bound completes the scan.
        if (settleStart(scan) && E < 0) {
            return true;
        }
        if (settleEnd(scan)) {
            return true;
        }
        ++scan.gopCount;
        scan.previous = scan.current;
        scan.current.keyPts = packet.pts;
        scan.current.smallestPts = packet.pts;
        scan.current.nextPtsAfterKey = INT64_MAX;
        // Starts as the key's position in file order; the packets that follow correct it to
        // display order.
        scan.current.keyDisplayIndex = scan.frameIndex;
    }

    // Two such packets of duration 512 bring the sum to -1026.
    if (packet.dts == AV_NOPTS_VALUE) {
        scan.dtsOffsetSum -= packet.duration + 1;
    }
    if (packet.pts < scan.current.smallestPts) {
        scan.current.smallestPts = packet.pts;
    }
    // This picture is read after the key but shown before it. A key read at index 12 and followed
    // by two such pictures ends at display index 14.
    if (packet.pts < scan.current.keyPts) {
        ++scan.current.keyDisplayIndex;
    }
    if (packet.pts > scan.current.keyPts && packet.pts < scan.current.nextPtsAfterKey) {
        scan.current.nextPtsAfterKey = packet.pts;
    }
    // The test on S keeps an unset start of -1 from matching a frame index of -1.
    scan.startReached = scan.startReached || (S >= 0 && scan.frameIndex >= S);
    // The frames asked for must be held whole: a frame the file's end cut short is not there.
    const bool whole = !cutShortByInputEnd(packet);
    // Runs before endReached is updated, so the end frame itself is included. The maximum is kept
    // because packets come in decoding order; PTS 5120 with duration 512 gives 5632.
    if (E >= 0 && !scan.endReached && whole && packet.pts != AV_NOPTS_VALUE) {
        endFramesExtent = std::max(endFramesExtent, packet.pts + std::max<int64_t>(packet.duration, 1));
    }
    scan.endReached = scan.endReached || (E >= 0 && scan.frameIndex >= E && whole);
    return false;
}

// Prefers the end of the frames actually asked for, as measured by the scan, to the base class's
// answer.
int64_t Frame::askedEnd() const {
    return endFramesExtent >= 0 ? endFramesExtent : Base::askedEnd();
}

// Fixes the start bound once the GOP holding the start index has been read in full, as only then
// is its key's display index final. It returns true only on the call that settles the bound.
bool Frame::settleStart(GopScan& scan) {
    if (StartMainStreamGopMinPts >= 0 || !scan.startReached) {
        return false;
    }
    if (scan.current.keyDisplayIndex > StartMainStreamFrameIndex) {
        // The start frame is shown before this GOP's key frame: start at the previous GOP.
        StartMainStreamGopMinPts = scan.previous.keyPts >= 0 ? scan.previous.keyPts : 0;
        // With S = 13 and a key at display index 14, the start moves back to the GOP before. If
        // there is none, its index is -1 and the PTS is 0.
        StartMainStreamGopMinFrameIndex = scan.previous.keyDisplayIndex;
    } else {
        StartMainStreamGopMinPts = scan.current.keyPts;
        StartMainStreamGopMinFrameIndex = scan.current.keyDisplayIndex;
    }
    // Covers the packets read so far, up to the moment the start was settled.
    DtsManualWithOffset = scan.dtsOffsetSum;
    return true;
}

// Moves the end bound one state further at each finished GOP after the end frame was read, and
// returns true once it holds a real PTS. A bound can take up to three calls, so scanPacket must
// call this at each key packet.
bool Frame::settleEnd(GopScan& scan) {
    if (!scan.endReached) {
        return false;
    }
    // The end frame is shown after this key, so cutting at this GOP would lose it. If it is shown
    // at or before the key, the next branch takes this GOP as the bound at once.
    if (EndMainStreamGopMaxPts == kEndSearching && EndMainStreamFrameIndex > scan.current.keyDisplayIndex) {
        EndMainStreamGopMaxPts = kEndAtNextGop;
    } else if (EndMainStreamGopMaxPts == kEndSearching || EndMainStreamGopMaxPts == kEndAtNextGop) {
        EndMainStreamGopMaxFrameIndex = scan.current.keyDisplayIndex;
        // The bound is the first frame shown after the key, so the key frame itself lies before
        // the cut.
        EndMainStreamGopMaxPts = scan.current.nextPtsAfterKey != INT64_MAX ? scan.current.nextPtsAfterKey
                                                                           : kEndAtNextGopSmallestPts;
    } else if (EndMainStreamGopMaxPts == kEndAtNextGopSmallestPts) {
        EndMainStreamGopMaxPts = scan.current.smallestPts;
    }
    return EndMainStreamGopMaxPts >= 0;
}

// Accepts either GOP bounds or frame indices, not both, and derives the start and end times from
// them. The input is opened first because both the scan and the time base depend on it.
void Frame::initializeParameters() {
    openInputForTrim(AVMEDIA_TYPE_VIDEO, "MainStreamIndex %i is index of a non video stream.");
    if (StartMainStreamGopMinPts >= 0 || EndMainStreamGopMaxPts >= 0) {
        if (StartMainStreamFrameIndex >= 0 || EndMainStreamFrameIndex >= 0) {
            throw Exception("StartMainStreamFrameIndex or EndMainStreamFrameIndex can only be set when "
                            "StartMainStreamGopMinPts and EndMainStreamGopMaxPts are not set.");
        }
        if (EndMainStreamGopMaxPts < 0) {
            Trimmer::Message(
                LogLevel::Warning,
                "EndMainStreamGopMaxPts is not set. The end of the container will not be trimmed.");
        } else if (StartMainStreamGopMinPts < 0) {
            Trimmer::Message(
                LogLevel::Warning,
                "StartMainStreamGopMinPts is not set. The beginning of the container will not be trimmed.");
        }
    } else {
        framingFromIndices();
    }
    const AVRational tb = inputContext->streams[mainStreamIndex]->time_base;
    // An unset bound is negative and becomes 0, which means that this side is not trimmed.
    startTime = secondsOfPts(std::max<int64_t>(StartMainStreamGopMinPts, 0), tb);
    endTime = secondsOfPts(std::max<int64_t>(EndMainStreamGopMaxPts, 0), tb);
    if (startTime < 0) {
        throw Exception("startTime < 0");
    }
    if (endTime < 0) {
        throw Exception("endTime < 0");
    }
    // An end time of 0 means running to the input's end, so it is not compared with the start.
    if (endTime > 0 && startTime >= endTime) {
        throw Exception("startTime >= endTime");
    }
    // Also reached when the start frame lies in a first GOP at PTS 0 and no end was found.
    if (startTime == 0 && endTime == 0) {
        throw Exception("Neither startTime nor endTime indicates to trim anything.");
    }
    setPtsFromTimes();
}

// Runs the scan for a request that gives frame indices, then clears them. If they stayed set
// beside the bounds found, a second initializeParameters would throw.
void Frame::framingFromIndices() {
    if (StartMainStreamFrameIndex >= 0 && EndMainStreamFrameIndex < 0) {
        Trimmer::Message(LogLevel::Warning,
                         "EndMainStreamFrameIndex is not set. The end of the container will not be trimmed.");
    }
    if (StartMainStreamFrameIndex < 0) {
        if (EndMainStreamFrameIndex < 0 && !RemoveAudioStream) {
            throw Exception(
                "Neither StartMainStreamGopMinPts and EndMainStreamGopMaxPts nor StartMainStreamFrameIndex "
                "and EndMainStreamFrameIndex are set.");
        }
        Trimmer::Message(
            LogLevel::Warning,
            "StartMainStreamFrameIndex is not set. The beginning of the container will not be trimmed.");
    }
    getFramingGops();
    // A restarted render takes the bounds found.
    StartMainStreamFrameIndex = -1;
    EndMainStreamFrameIndex = -1;
}

// Places the reader so that the start key frame is still ahead, since a seek may land beyond it.
// The target moves back by 0, 1, 2, 4 and more frames: from 10000 with frames of 512 it tries
// 10000, 9488, 8976, 7952, 5904 and 1808, then reads from the beginning.
void Frame::seekToStart() {
    // With no start to trim there is no key frame to look for.
    if (startTime <= 0) {
        seekMainStream(startPts);
        return;
    }
    const AVStream* main = inputContext->streams[mainStreamIndex];
    const int64_t first = main->start_time != AV_NOPTS_VALUE ? main->start_time : 0;
    for (int64_t back = 0; startPts - back > first; back = back == 0 ? frameDuration(main) : 2 * back) {
        seekMainStream(startPts - back);
        if (startKeyPacketAhead()) {
            // The probe has consumed packets, so the same seek is repeated to bring them back.
            seekMainStream(startPts - back);
            return;
        }
    }
    seekToBeginning("Render");
}

// Reads on to the first packet timed at or after startPts and accepts it only if it is the key
// frame at exactly that PTS. A later PTS means the seek overshot. The read position is moved, so
// the caller has to seek again.
bool Frame::startKeyPacketAhead() {
    const SingleStreamReading reading(inputContext, mainStreamIndex);
    AvPacketPtr packet = allocPacket();
    while (readPacket(packet.get(), "Render")) {
        // Copied out before the unref, which resets the packet's fields.
        const int64_t pts = packet->pts;
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        av_packet_unref(packet.get());
        if (pts != AV_NOPTS_VALUE && pts >= startPts) {
            return key && pts == startPts;
        }
    }
    return false;
}

// Chooses the processor by media type. A null result means that the stream gets no processor.
std::unique_ptr<StreamProcessor::Base> Frame::newStreamProcessor(AVStream* stream) {
    const StreamTrimParameters trim = streamTrimParameters(stream);
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_AUDIO:
        return newAudioProcessor(stream, trim);
    case AVMEDIA_TYPE_VIDEO:
        return newVideoProcessor(stream, trim);
    default:
        return dropUnsupportedStream("Input file contains stream %i which is not supported.", stream->index);
    }
}

std::unique_ptr<StreamProcessor::Base> Frame::newAudioProcessor(AVStream* stream,
                                                                const StreamTrimParameters& trim) {
    // Tested before newOutStream, so the output gets no empty audio stream.
    if (RemoveAudioStream) {
        return nullptr;
    }
    AVStream* output = newOutStream(stream);
    const AVCodecID codec = stream->codecpar->codec_id;
    if (avcodec_find_decoder(codec) != nullptr) {
        return std::make_unique<StreamProcessor::Audio>(&trim, stream, outputContext, output, result);
    }
    // Without a decoder the request decides: either the trim fails, or the packets go through the
    // raw processor below.
    if (unsupportedStreamMode == Options::UnsupportedStreamFail) {
        throw Exception("Decoder was not found for codec_id %i in audio stream %i.", codec, stream->index);
    }
    Trimmer::Message(
        LogLevel::Warning,
        "Decoder was not found for codec_id %i in audio stream %i. This stream will be trimmed in the "
        "raw manner.",
        codec, stream->index);
    return std::make_unique<StreamProcessor::Raw>(&trim, stream, outputContext, output, result);
}

// Uses the Video processor for the main stream, and the Raw one for cover pictures and other video
// streams. The checks that reject or drop a stream come before newOutStream, so they leave no
// unused output stream behind.
std::unique_ptr<StreamProcessor::Base> Frame::newVideoProcessor(AVStream* stream,
                                                                const StreamTrimParameters& trim) {
    const AVCodecParameters* par = stream->codecpar;
    const bool attachedPicture = stream->disposition & AV_DISPOSITION_ATTACHED_PIC;
    if (attachedPicture && (par->width == 0 || par->height == 0)) {
        Trimmer::Message(LogLevel::Warning, "Disposition Pic Stream removed because dimensions not set");
        return nullptr;
    }
    // Only AVI, which stores no PTS, shows pictures timed in the file's order as they are to be shown.
    if (!attachedPicture && timedInFileOrder(*stream) && par->video_delay > 0 &&
        strcmp(outputContext->oformat->name, "avi") != 0) {
        throw Exception("Output file %s: stream %i (%s) read from AVI has no times to show its pictures in "
                        "order, which the %s format needs: trim it into AVI.",
                        outputFile, stream->index, avcodec_get_name(par->codec_id),
                        outputContext->oformat->name);
    }
    AVStream* output = newOutStream(stream);
    if (output->codecpar->profile == FF_PROFILE_UNKNOWN) {
        output->codecpar->profile = profileOfTag(output->codecpar->codec_tag);
    }
    // The container's aspect ratio takes precedence over the codec's; a numerator of 0 means
    // unknown.
    if (stream->sample_aspect_ratio.num != 0) {
        output->codecpar->sample_aspect_ratio = stream->sample_aspect_ratio;
        output->sample_aspect_ratio = stream->sample_aspect_ratio;
    } else if (par->sample_aspect_ratio.num != 0) {
        output->codecpar->sample_aspect_ratio = par->sample_aspect_ratio;
    } else {
        output->sample_aspect_ratio = AVRational{0, 1};
    }
    if (attachedPicture) {
        output->disposition = stream->disposition;
        // A single still picture has no real frame rate, so a nominal one is set.
        output->r_frame_rate = AVRational{1, 1};
        output->avg_frame_rate = AVRational{1, 1};
        auto thumbnail = std::make_unique<StreamProcessor::Raw>(&trim, stream, outputContext, output, result);
        thumbnail->thumbnail = true;
        return thumbnail;
    }
    if (stream->index == mainStreamIndex) {
        auto video = std::make_unique<StreamProcessor::Video>(&trim, stream, outputContext, output, result);
        // An offset of 0 means that none was found or requested.
        if (DtsManualWithOffset != 0) {
            video->SetDtsManualWithOffset(DtsManualWithOffset);
        }
        // Comparing three characters also matches the MXF variants such as mxf_d10 and mxf_opatom.
        if (par->codec_id == AV_CODEC_ID_MPEG2VIDEO && strncmp(outputContext->oformat->name, "mxf", 3) == 0) {
            video->RenumberFirstMpeg2Gop();
        }
        if (isProgramStreamWriter(outputContext->oformat)) {
            video->KeepInputDts();
        }
        if (par->video_delay > 0 && strcmp(outputContext->oformat->name, "avi") != 0) {
            // FFmpeg shows a picture that waits for B-frames as late as its generated PTS says: where the
            // output stores PTS, it shows the output's as late beside the sound. AVI's reader makes them
            // again.
            video->ShowPicturesLate(pictureDelay(stream->index));
        }
        return video;
    }
    Trimmer::Message(LogLevel::Warning,
                     "The video stream %i is not the main one so it will be trimmed in the raw manner.",
                     stream->index);
    return std::make_unique<StreamProcessor::Raw>(&trim, stream, outputContext, output, result);
}

} // namespace Trimmer
