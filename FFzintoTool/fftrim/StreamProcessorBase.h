#pragma once

#include "fftrim/Decoder.h"
#include "fftrim/Encoder.h"
#include "fftrim/StreamTrimParameters.h"

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVPacket;
struct AVStream;
struct cJSON;

namespace StreamProcessor {

// The packet filter of one kept input stream: decides which packets belong to the trim, retimes them
// into the output stream's time base and writes them.
class Base {
public:
    // 1 once the processor needs no more packets.
    int finished = 0;
    StreamTrimParameters parameters;
    AVStream* inputStream = nullptr;
    AVFormatContext* outputContext = nullptr;
    AVStream* outputStream = nullptr;
    // Audio processor only.
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Encoder> encoder;
    // The request's "Result" object.
    cJSON* result = nullptr;
    // Trim start and (exclusive) end in the input stream's time base.
    int64_t startTs = 0;
    int64_t endTs = INT64_MAX;
    // The input's time that the output counts from, in the input's time base: the trim's start, or the
    // input's start for a trim from the beginning.
    int64_t originTs = 0;
    // Factor from the input to the output time base, set once the output header is written.
    double timeBaseRatio = 1;
    // DTS of the last packet passed on.
    int64_t lastDts = INT64_MIN;
    // A packet was written to the output.
    bool written = false;

    Base(const StreamTrimParameters* trim, AVStream* input, AVFormatContext* output, AVStream* outputStream,
         cJSON* result);
    virtual ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // True when the packet was written to the output.
    virtual bool ProcessPacket(AVPacket* packet);
    // Writes what the processor still holds once the input has ended.
    virtual void Flush();
    // Closes the decoder and the encoder.
    void Close();

protected:
    // Prepares the packet for writing; false when nothing is to be written.
    virtual bool preparePacket(AVPacket* packet) = 0;
    // Fails unless the packet's DTS is missing or greater than the last one.
    void checkDtsIncreases(const AVPacket& packet);
    void writePacket(AVPacket* packet);

    // A time of the input as a time of the output; a missing time stays missing.
    int64_t retime(int64_t time) const;
    // A time of the input counted from originTs, in the input's time base.
    int64_t shiftToStart(int64_t time) const;
    int64_t retimeDuration(int64_t duration) const;
    bool isMainStream() const;
};

} // namespace StreamProcessor
