#include "fftrim/TrimmerBase.h"

#include "fftrim/Exception2.h"
#include "fftrim/Options.h"
#include "fftrim/TimeConversion.h"
#include "fftrim/TrimmerCallbacks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Trimmer {

namespace {

// Start differences below this many seconds are not reported.
constexpr double kShiftTolerance = 0.001;

// A file name as the request would give it: without the "file:" the engine and demuxers put before it.
std::string shownName(const std::string& url) {
    const std::string scheme = "file:";
    return url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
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
    ret = avformat_find_stream_info(inputContext, nullptr);
    checkNoOtherFileAsked();
    if (ret < 0) {
        throw Exception(ret, "avformat_find_stream_info()");
    }
}

void Base::checkNoOtherFileAsked() const {
    if (inputGate.refusedAny()) {
        throw Exception(
            "Input file %s names another file to read, %s: a medium is read from its own file only.",
            inputFile, shownName(inputGate.firstRefused()).c_str());
    }
}

void Base::seekToBeginning(const char* function) {
    if (atBeginning()) {
        return;
    }
    const int ret = av_seek_frame(inputContext, -1, INT64_MIN, AVSEEK_FLAG_BACKWARD);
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
    return true;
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
    if (endTime > 0) {
        endPts = secondsToTs(endTime, main->time_base);
    } else {
        endPts = main->duration != 0 ? main->duration : INT64_MAX - 1;
    }
}

StreamTrimParameters Base::streamTrimParameters() const {
    const int64_t start =
        inputContext->start_time != AV_NOPTS_VALUE ? std::max<int64_t>(inputContext->start_time, 0) : 0;
    return {mainStreamIndex, startTime, endTime, start};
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
