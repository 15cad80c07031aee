#include "fftrim/TrimmerBase.h"

#include "fftrim/AvPacket.h"
#include "fftrim/Exception2.h"
#include "fftrim/Options.h"
#include "fftrim/SingleStreamReading.h"
#include "fftrim/TimeConversion.h"
#include "fftrim/TrimmerCallbacks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Trimmer {

namespace {

// Start differences below this many seconds are not reported.
constexpr double kShiftTolerance = 0.001;
// The pictures from a stream's start whose DTS show how long a frame is.
constexpr int kLeadPackets = 4;

// A file name as the request would give it: without the "file:" the engine and demuxers put before it.
std::string shownName(const std::string& url) {
    const std::string scheme = "file:";
    return url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
}

struct ParserClose {
    void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// Names the stream MP2 when FFmpeg's MPEG audio parser reads a Layer II header opening its packet, with
// the bit rate of its frames, as other containers' streams get it: the MP4 reader's bit rate is an
// average, which the MP2 encoder does not take.
void nameLayerTwo(const AVPacket& packet, AVCodecParameters* par) {
    const std::unique_ptr<AVCodecParserContext, ParserClose> parser(av_parser_init(AV_CODEC_ID_MP3));
    const std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(nullptr));
    if (!parser || !context) {
        throw std::bad_alloc();
    }
    uint8_t* frame = nullptr;
    int frameSize = 0;
    av_parser_parse2(parser.get(), context.get(), &frame, &frameSize, packet.data, packet.size,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (context->codec_id == AV_CODEC_ID_MP2) {
        par->codec_id = AV_CODEC_ID_MP2;
        par->bit_rate = context->bit_rate;
    }
}

} // namespace

Base::~Base() {
    cleanup();
}

void Base::GetInfo(cJSON* responseObject, cJSON* resultObject, bool ensureFrames) {
    response = responseObject;
    result = resultObject;
    ensureFrameNumber = ensureFrames;
    try {
        if (inputFile == nullptr) {
            throw Exception("Input file is not set.");
        }
        Trimmer::Progress(0, 0.0f);
        openInput("avformat_open_input() on input file %s.");
        getInfo();
        cleanup();
        Trimmer::Progress(1, 1.0f);
    } catch (...) {
        cleanup();
        throw;
    }
}

void Base::initializeParameters() {
    throw Exception("initializeParameters on Trimmer base Class");
}

std::unique_ptr<StreamProcessor::Base> Base::newStreamProcessor(AVStream*) {
    throw Exception("newStreamProcessor on Trimmer base Class");
}

void Base::checkTimeBaseConsistencyBetweenStreams() {
    throw Exception("checkTimeBaseConsistencyBetweenStreams on Trimmer base Class");
}

void Base::checkStartTimeInStreams(bool withVideo) {
    if (startTime < 0) {
        throw Exception2(__FILE__, __LINE__, "checkTimeBaseConsistencyBetweenStreams",
                         "startTime is not set.");
    }
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        const AVStream* stream = inputContext->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_AUDIO && (!withVideo || type != AVMEDIA_TYPE_VIDEO)) {
            continue;
        }
        // Audio that is re-encoded is cut on its sample, whatever its time base.
        if (type == AVMEDIA_TYPE_AUDIO && avcodec_find_decoder(stream->codecpar->codec_id) != nullptr) {
            continue;
        }
        const AVRational tb = stream->time_base;
        const double ticks = secondsToTicks(startTime, tb);
        const double error = (std::round(ticks) - ticks) * tb.num / tb.den;
        if (std::fabs(error) > kShiftTolerance) {
            Trimmer::Message(LogLevel::Error,
                             "Time %f seconds cannot be expressed in time_base %i/%i of stream %i. Hence the "
                             "stream will be shifted for %.17g seconds.",
                             startTime, tb.num, tb.den, stream->index, error);
        }
    }
}

bool Base::selectMainStream(int type, const MainStreamTexts& texts) {
    int chosen = -1;
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        const AVStream* stream = inputContext->streams[i];
        const int streamType = stream->codecpar->codec_type;
        if (texts.videoStream != nullptr && streamType == AVMEDIA_TYPE_VIDEO) {
            Trimmer::Message(LogLevel::Warning, "%s", texts.videoStream);
        }
        if (streamType != type) {
            continue;
        }
        if (mainStreamIndex >= 0) {
            if (chosen < 0 && stream->index == mainStreamIndex) {
                chosen = stream->index;
            }
        } else if (chosen < 0) {
            chosen = stream->index;
        } else {
            Trimmer::Message(LogLevel::Warning, "%s", texts.moreStreams);
        }
    }
    if (chosen >= 0) {
        mainStreamIndex = chosen;
    } else if (mainStreamIndex < 0) {
        Trimmer::Message(LogLevel::Error, "%s", texts.noStream);
    } else {
        Trimmer::Message(LogLevel::Error, texts.notThatType, mainStreamIndex);
    }
    return chosen >= 0;
}

void Base::openInput(const char* failureFormat) {
    // A FIFO would block the open and a device never end: only a regular file is a medium.
    inputState = FileState(inputFile);
    if (inputState.exists() && !inputState.isRegularFile()) {
        throw Exception("Input file %s is not a regular file.", inputFile);
    }
    // Only the local input file: a name that looks like a URL is still a file name.
    const std::string url = std::string("file:") + inputFile;
    packetsRead = false;
    inputContext = avformat_alloc_context();
    if (inputContext == nullptr || !inputGate.install(inputContext, url)) {
        throw Exception(AVERROR(ENOMEM), failureFormat, inputFile);
    }
    int ret = avformat_open_input(&inputContext, url.c_str(), nullptr, nullptr);
    checkNoOtherFileAsked();
    if (ret < 0 && InputFileGate::isEntryList(url)) {
        throw Exception(
            "Input file %s is a list of other files to read: a medium is read from its own file only.",
            inputFile);
    }
    if (ret < 0) {
        throw Exception(ret, failureFormat, inputFile);
    }
    if (isProgramStream()) {
        // A frame that does not begin a PES packet has no PTS of its own: FFmpeg's reader gives it the
        // DTS of the next reference frame, as it does for the ffmpeg tool's "genpts".
        inputContext->flags |= AVFMT_FLAG_GENPTS;
    }
    ret = avformat_find_stream_info(inputContext, nullptr);
    checkNoOtherFileAsked();
    if (ret < 0) {
        throw Exception(ret, "avformat_find_stream_info()");
    }
    pictureDelays.assign(inputContext->nb_streams, 0);
    shownAtDts.assign(inputContext->nb_streams, false);
    if (inputFormatHas("avi")) {
        learnPictureDelays();
    }
    nameLayerTwoAudio();
}

void Base::learnPictureDelays() {
    // AVI stores no PTS: FFmpeg's reader gives none to pictures that may be shown out of order (H.264,
    // HEVC, MPEG-4 Part 2 with B-frames), and its generated ones give a reference picture the DTS of the
    // next reference picture.
    inputContext->flags |= AVFMT_FLAG_GENPTS;
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        if (inputContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            pictureDelays[i] = generatedPtsLead(static_cast<int>(i));
            shownAtDts[i] = timedInFileOrder(*inputContext->streams[i]);
        }
    }
    // Sought back, the input is as opened.
    seekToBeginning("openInput");
    packetsRead = false;
}

int64_t Base::generatedPtsLead(int index) {
    const SingleStreamReading reading(inputContext, index);
    seekToBeginning("openInput");
    AvPacketPtr packet = allocPacket();
    int64_t lead = 0;
    int64_t previousDts = AV_NOPTS_VALUE;
    int seen = 0;
    while (seen < kLeadPackets && readPacket(packet.get(), "openInput")) {
        const int64_t pts = packet->pts;
        const int64_t dts = packet->dts;
        // The packets read while the input was probed come first, of every stream.
        const bool own = packet->stream_index == index;
        av_packet_unref(packet.get());
        if (!own) {
            continue;
        }
        if (pts == AV_NOPTS_VALUE || dts == AV_NOPTS_VALUE) {
            break;
        }
        // Only the frame that the next picture's DTS stands for: the ffmpeg tool's AVI writer leaves empty
        // frames after the first picture where it starts the video later (after MP3's encoder delay).
        lead = seen == 0 ? pts - dts : std::min(lead, dts - previousDts);
        previousDts = dts;
        ++seen;
    }
    return std::max<int64_t>(lead, 0);
}

void Base::nameLayerTwoAudio() {
    for (unsigned i = 0; i < inputContext->nb_streams; ++i) {
        AVCodecParameters* par = inputContext->streams[i]->codecpar;
        if (par->codec_id != AV_CODEC_ID_MP3 || par->codec_tag != MKTAG('m', 'p', '4', 'a')) {
            continue;
        }
        const SingleStreamReading reading(inputContext, static_cast<int>(i));
        seekToBeginning("openInput");
        AvPacketPtr packet = allocPacket();
        bool found = false;
        while (!found && readPacket(packet.get(), "openInput")) {
            found = packet->stream_index == static_cast<int>(i);
            if (found) {
                nameLayerTwo(*packet, par);
            }
            av_packet_unref(packet.get());
        }
    }
}

void Base::checkNoOtherFileAsked() const {
    if (inputGate.refusedAny()) {
        throw Exception(
            "Input file %s names another file to read, %s: a medium is read from its own file only.",
            inputFile, shownName(inputGate.firstRefused()).c_str());
    }
}

bool Base::isProgramStream() const {
    return strcmp(inputContext->iformat->name, "mpeg") == 0;
}

void Base::seekToBeginning(const char* function) {
    if (atBeginning()) {
        return;
    }
    int ret = av_seek_frame(inputContext, -1, INT64_MIN, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        // A reader that seeks by the key frames it has indexed (FLV) refuses a time before the first of
        // them: any time from the earliest on finds that one.
        ret = avformat_seek_file(inputContext, -1, INT64_MIN, INT64_MIN, INT64_MAX, 0);
    }
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, function, ret,
                         "Failed to get the stream's begining by av_seek_frame().");
    }
}

bool Base::readPacket(AVPacket* packet, const char* function) {
    packetsRead = true;
    const int ret = av_read_frame(inputContext, packet);
    // A playlist may open its entries only while it is read.
    checkNoOtherFileAsked();
    if (ret == AVERROR_EOF) {
        return false;
    }
    if (ret < 0) {
        throw Exception2(__FILE__, __LINE__, function, ret, "av_read_frame()");
    }
    showPicturesInPlace(packet);
    return true;
}

void Base::showPicturesInPlace(AVPacket* packet) const {
    const size_t index = static_cast<size_t>(packet->stream_index);
    const int64_t delay = index < pictureDelays.size() ? pictureDelays[index] : 0;
    if (delay == 0) {
        return;
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        // A PTS generated from the next picture's DTS lies past the empty frames a writer left before it.
        packet->pts = shownAtDts[index] ? packet->dts : packet->pts - delay;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts -= delay;
    }
}

void Base::openInputForTrim(int type, const char* wrongTypeFormat) {
    if (inputFile == nullptr) {
        throw Exception("Input file is not set.");
    }
    if (mainStreamIndex < 0) {
        throw Exception("MainStreamIndex is not set.");
    }
    if (outputFile == nullptr) {
        throw Exception("Output file is not set.");
    }
    outputFormat();
    if (inputContext != nullptr) {
        throw Exception2(__FILE__, __LINE__, "initializeParameters", "AVFormatContext is not NULL.");
    }
    openInput("avformat_open_input() on input file %s");
    if (mainStreamIndex >= static_cast<int>(inputContext->nb_streams)) {
        throw Exception("MainStreamIndex %i is out of stream range %i.", mainStreamIndex,
                        static_cast<int>(inputContext->nb_streams));
    }
    if (inputContext->streams[mainStreamIndex]->codecpar->codec_type != type) {
        throw Exception(wrongTypeFormat, mainStreamIndex);
    }
}

void Base::setPtsFromTimes() {
    const AVStream* main = inputContext->streams[mainStreamIndex];
    startPts = startTime <= 0 ? 0 : secondsToTs(startTime, main->time_base);
    requestedEndPts = endTime > 0 ? secondsToTs(endTime, main->time_base) : INT64_MIN;
    if (heldPicturesEnd != INT64_MAX && (endTime <= 0 || requestedEndPts > heldPicturesEnd)) {
        endTime = static_cast<double>(heldPicturesEnd) * main->time_base.num / main->time_base.den;
    }
    if (endTime > 0) {
        endPts = secondsToTs(endTime, main->time_base);
    } else {
        endPts = main->duration != 0 ? main->duration : INT64_MAX - 1;
    }
}

StreamTrimParameters Base::streamTrimParameters(const AVStream* stream) const {
    const int64_t start =
        inputContext->start_time != AV_NOPTS_VALUE ? std::max<int64_t>(inputContext->start_time, 0) : 0;
    const AVStream* main = inputContext->streams[mainStreamIndex];
    int64_t end = declaredEnd(stream).value_or(INT64_MAX);
    const std::optional<int64_t> mainEnd = declaredEnd(main);
    if (mainEnd && *mainEnd != INT64_MAX) {
        end = std::min(end, av_rescale_q(*mainEnd, main->time_base, stream->time_base));
    }
    return {mainStreamIndex, startTime, endTime, start, end};
}

std::optional<int64_t> Base::declaredEnd(const AVStream* stream) const {
    if (inputContext->duration_estimation_method != AVFMT_DURATION_FROM_STREAM ||
        stream->duration == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    const char* reader = inputContext->iformat->name;
    const AVCodecParameters* par = stream->codecpar;
    int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (strcmp(reader, "mp3") == 0) {
        // FFmpeg's MP3 reader starts the stream after the encoder's delay, which the decoder drops, but
        // counts the frames its Xing, Info or VBRI tag declares from the first frame's start, 0.
        start = 0;
    } else if (strcmp(reader, "ogg") == 0 && par->initial_padding > 0 && par->sample_rate > 0) {
        // FFmpeg's Ogg reader counts an Opus stream's length with its pre-skip, the encoder's delay before
        // the stream's start.
        start -= av_rescale_q(par->initial_padding, AVRational{1, par->sample_rate}, stream->time_base);
    }
    int64_t end = 0;
    if (__builtin_add_overflow(start, stream->duration, &end)) {
        return INT64_MAX;
    }
    return end;
}

std::unique_ptr<StreamProcessor::Base> Base::dropUnsupportedStream(const char* format, int index) {
    if (unsupportedStreamMode == Options::UnsupportedStreamFail) {
        throw Exception(format, index);
    }
    Trimmer::Message(LogLevel::Warning, (std::string(format) + " The stream will be dropped.").c_str(),
                     index);
    return nullptr;
}

void Base::cleanup() {
    try {
        closeOutput(false);
        for (auto& processor : processors) {
            if (processor) {
                processor->Close();
            }
        }
        processors.clear();
        if (inputContext != nullptr) {
            avformat_close_input(&inputContext);
        }
    } catch (...) {
        StdOutCurrentException(__FILE__, __LINE__, "cleanup", nullptr);
    }
}

} // namespace Trimmer
