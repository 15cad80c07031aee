#pragma once

#include <cstdint>

struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct cJSON;

namespace Trimmer {

// One request's trimmer: its parameters and FFmpeg objects. The base class only describes a medium;
// Trimmer::Frame and Trimmer::Sample choose where a trim starts and ends.
class Base {
public:
    // Input and output medium paths (pointing into the request).
    const char* inputFile = nullptr;
    const char* outputFile = nullptr;
    int mainStreamIndex = -1;
    // 0 drops unsupported streams, 1 fails on them.
    int unsupportedStreamMode = 0;
    // An MXF input written as MOV.
    bool mxfToMov = false;
    // Trim start and end in seconds; 0 means from the beginning and to the end.
    double startTime = -1;
    double endTime = -1;
    // Trim start and end in the main stream's time base.
    int64_t startPts = -1;
    int64_t endPts = -1;
    AVFormatContext* inputContext = nullptr;
    // The request's response object (info only), its "Result" object and the "Streams" array.
    cJSON* response = nullptr;
    cJSON* result = nullptr;
    cJSON* streams = nullptr;
    // "EnsureMainStreamFrameNumber" of an info request.
    bool ensureFrameNumber = false;

    Base() = default;
    virtual ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // The info action: opens the input, writes the report of the trimmer kind and closes the input.
    void GetInfo(cJSON* response, cJSON* result, bool ensureFrameNumber);

protected:
    virtual void checkTimeBaseConsistencyBetweenStreams();
    // The container and stream report; the trimmer kinds report their framing instead.
    virtual void getInfo();

    // Reports a start time that a stream's time base cannot express within a millisecond; audio streams
    // always, video streams when asked.
    void checkStartTimeInStreams(bool withVideo);
    // What selectMainStream says about the streams it walks.
    struct MainStreamTexts {
        // Warning for each further stream of the type when no index is given.
        const char* moreStreams;
        // Warning for every video stream, or null.
        const char* videoStream;
        // Errors: no stream of the type, or the given index names another type.
        const char* noStream;
        const char* notThatType;
    };
    // Makes mainStreamIndex the stream of that type at mainStreamIndex, or without an index the first one
    // of that type; false, with the error message, when there is none.
    bool selectMainStream(int type, const MainStreamTexts& texts);
    // Opens the input (local files only) and reads its stream information; failureFormat names the
    // open failure with one "%s" for the input file.
    void openInput(const char* failureFormat);
    // Positions the input at its very beginning; a failure names function.
    void seekToBeginning(const char* function);
    // The next packet of the input; false at end of file; a read error names function.
    bool readPacket(AVPacket* packet, const char* function);
    void cleanup();

private:
    void _getVideoStreamInfo(AVStream* stream, cJSON* object);
    void _getAudioStreamInfo(AVStream* stream, cJSON* object);
    void _getDataStreamInfo(AVStream* stream, cJSON* object);
    void _getStreamCodecInfo(AVStream* stream, cJSON* object);
    int _getVideoStreamFrameNumberAndDetectDTSError(AVStream* stream, bool& duplicateDts, bool& discarded);
    void DetectResolution(AVStream* stream, int* width, int* height);
};

} // namespace Trimmer
