#include "fftrim/TrimmerFrame.h"

#include "fftrim/AvPacket.h"
#include "fftrim/Exception2.h"
#include "fftrim/RequestKeys.h"
#include "fftrim/TrimmerCallbacks.h"

#include <cJSON.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Trimmer {

namespace {

// End states of the scan, kept in EndMainStreamGopMaxPts until the end is known.
constexpr int64_t kEndSearching = -1;
constexpr int64_t kEndAtNextGop = -2;
constexpr int64_t kEndAtNextGopSmallestPts = -3;

struct Gop {
    int64_t keyPts = -1;
    // Display-order index of the key frame: frames shown before it push it back.
    int64_t keyDisplayIndex = -1;
    int64_t smallestPts = INT64_MAX;
    int64_t nextPtsAfterKey = INT64_MAX;
};

float scanFraction(int64_t frameIndex, int64_t total) {
    if (total <= 0) {
        return 0.0f;
    }
    return static_cast<float>(std::min(frameIndex, total)) / static_cast<float>(total);
}

} // namespace

// The state of one GOP scan over the main stream.
struct GopScan {
    int64_t frameIndex = -1;
    int64_t gopCount = -1;
    int64_t previousDts = INT64_MIN;
    int64_t dtsOffsetSum = 0;
    bool startReached = false;
    bool endReached = false;
    Gop current;
    Gop previous;
};

Frame::Frame(const cJSON* request) {
    StartMainStreamFrameIndex = GetInt(request, "StartMainStreamFrameIndex", "trim_in_v");
    EndMainStreamFrameIndex = GetInt(request, "EndMainStreamFrameIndex", "trim_out_v");
    StartMainStreamGopMinPts = GetInt(request, "StartMainStreamGopMinPts");
    EndMainStreamGopMaxPts = GetInt(request, "EndMainStreamGopMaxPts");
    RemoveAudioStream = GetInt(request, "RemoveAudioStream") > 0;
    if (Get_cJSON(request, "DtsManualWithOffset") != nullptr) {
        DtsManualWithOffset = GetInt(request, "DtsManualWithOffset");
    }
}

void Frame::checkTimeBaseConsistencyBetweenStreams() {
    checkStartTimeInStreams(true);
}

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

void Frame::getFramingGops() {
    const int64_t S = StartMainStreamFrameIndex;
    const int64_t E = EndMainStreamFrameIndex;
    if (mainStreamIndex < 0) {
        throw Exception("MainStreamIndex is not set.");
    }
    if (S < 1 && E < 0) {
        throw Exception(
            "Neither StartMainStreamFrameIndex nor EndMainStreamFrameIndex is set to trim anything.");
    }
    if (E >= 0 && S >= E) {
        throw Exception("StartMainStreamFrameIndex >= EndMainStreamFrameIndex");
    }
    StartMainStreamGopMinPts = -1;
    StartMainStreamGopMinFrameIndex = -1;
    EndMainStreamGopMaxPts = kEndSearching;
    EndMainStreamGopMaxFrameIndex = -1;

    if (av_seek_frame(inputContext, -1, INT64_MIN, AVSEEK_FLAG_BACKWARD) < 0) {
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
    const int64_t total = E >= 0 ? E : (main->nb_frames != 0 ? main->nb_frames : main->duration);
    Trimmer::Progress(0, 0.0f);

    GopScan scan;
    AvPacketPtr packet = allocPacket();
    bool ended = false;
    while (!ended && readPacket(packet.get(), "getFramingGops")) {
        if (packet->stream_index == mainStreamIndex) {
            ended = scanPacket(scan, *packet, hevc, total);
        }
        av_packet_unref(packet.get());
    }
    settleStart(scan);
    if (E >= 0) {
        settleEnd(scan);
    }
    if (StartMainStreamGopMinPts < 0) {
        StartMainStreamGopMinPts = 0;
        StartMainStreamGopMinFrameIndex = -1;
    }
    if (EndMainStreamGopMaxPts < 0) {
        EndMainStreamGopMaxPts = 0;
        EndMainStreamGopMaxFrameIndex = -1;
    }
    Trimmer::Progress(0, 1.0f);
}

bool Frame::scanPacket(GopScan& scan, const AVPacket& packet, bool hevc, int64_t total) {
    const int64_t S = StartMainStreamFrameIndex;
    const int64_t E = EndMainStreamFrameIndex;
    if (packet.dts != AV_NOPTS_VALUE && packet.dts <= scan.previousDts) {
        throw Exception("Unsupported container format: DTS does not increase monotonously in stream %i",
                        mainStreamIndex);
    }
    scan.previousDts = packet.dts;

    const bool key = packet.flags & AV_PKT_FLAG_KEY;
    if ((packet.flags & AV_PKT_FLAG_DISCARD) || (hevc && scan.gopCount < 0 && !key)) {
        containsDiscardedFrames = true;
    } else {
        ++scan.frameIndex;
    }
    if (scan.frameIndex >= 0) {
        Trimmer::Progress(0, scanFraction(scan.frameIndex, total));
    }

    if (key) {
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
        scan.current.keyDisplayIndex = scan.frameIndex;
    }

    if (packet.dts == AV_NOPTS_VALUE) {
        scan.dtsOffsetSum -= packet.duration + 1;
    }
    if (packet.pts < scan.current.smallestPts) {
        scan.current.smallestPts = packet.pts;
    }
    if (packet.pts < scan.current.keyPts) {
        ++scan.current.keyDisplayIndex;
    }
    if (packet.pts > scan.current.keyPts && packet.pts < scan.current.nextPtsAfterKey) {
        scan.current.nextPtsAfterKey = packet.pts;
    }
    scan.startReached = scan.startReached || (S >= 0 && scan.frameIndex >= S);
    scan.endReached = scan.endReached || (E >= 0 && scan.frameIndex >= E);
    return false;
}

bool Frame::settleStart(GopScan& scan) {
    if (StartMainStreamGopMinPts >= 0 || !scan.startReached) {
        return false;
    }
    if (scan.current.keyDisplayIndex > StartMainStreamFrameIndex) {
        // The start frame is shown before this GOP's key frame: start at the previous GOP.
        StartMainStreamGopMinPts = scan.previous.keyPts >= 0 ? scan.previous.keyPts : 0;
        StartMainStreamGopMinFrameIndex = scan.previous.keyDisplayIndex;
    } else {
        StartMainStreamGopMinPts = scan.current.keyPts;
        StartMainStreamGopMinFrameIndex = scan.current.keyDisplayIndex;
    }
    DtsManualWithOffset = scan.dtsOffsetSum;
    return true;
}

bool Frame::settleEnd(GopScan& scan) {
    if (!scan.endReached) {
        return false;
    }
    if (EndMainStreamGopMaxPts == kEndSearching && EndMainStreamFrameIndex > scan.current.keyDisplayIndex) {
        EndMainStreamGopMaxPts = kEndAtNextGop;
    } else if (EndMainStreamGopMaxPts == kEndSearching || EndMainStreamGopMaxPts == kEndAtNextGop) {
        EndMainStreamGopMaxFrameIndex = scan.current.keyDisplayIndex;
        EndMainStreamGopMaxPts = scan.current.nextPtsAfterKey != INT64_MAX ? scan.current.nextPtsAfterKey
                                                                           : kEndAtNextGopSmallestPts;
    } else if (EndMainStreamGopMaxPts == kEndAtNextGopSmallestPts) {
        EndMainStreamGopMaxPts = scan.current.smallestPts;
    }
    return EndMainStreamGopMaxPts >= 0;
}

} // namespace Trimmer
