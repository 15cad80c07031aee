#include "fftrim/StreamSideData.h"

#include "support/SideDataMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using Texts = std::vector<std::string>;

struct ContextFree {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

void add(AVStream* stream, const dmtest::SideData& piece) {
    uint8_t* data =
        av_stream_new_side_data(stream, static_cast<AVPacketSideDataType>(piece.type), piece.bytes.size());
    ASSERT_NE(data, nullptr);
    memcpy(data, piece.bytes.data(), piece.bytes.size());
}

// CPB properties of that maximum bit rate, as an encoder states them.
dmtest::SideData cpbProperties(int64_t maxRate) {
    AVCPBProperties properties{};
    properties.max_bitrate = maxRate;
    return {AV_PKT_DATA_CPB_PROPERTIES,
            std::string(reinterpret_cast<const char*>(&properties), sizeof(properties))};
}

} // namespace

// A copied stream takes all of its input's side data; a re-encoded one leaves out what describes only the
// input's encoding (its CPB properties) and takes what its encoder states of the new one, as the ffmpeg tool
// gives an encoded stream.
TEST(StreamSideData, ACopiedStreamTakesAllAndAReencodedOneWhatStillHolds) {
    const std::unique_ptr<AVFormatContext, ContextFree> context(avformat_alloc_context());
    ASSERT_TRUE(context);
    AVStream* input = avformat_new_stream(context.get(), nullptr);
    AVStream* copied = avformat_new_stream(context.get(), nullptr);
    AVStream* reencoded = avformat_new_stream(context.get(), nullptr);
    ASSERT_TRUE(input != nullptr && copied != nullptr && reencoded != nullptr);
    add(input, dmtest::displayMatrix(90));
    add(input, cpbProperties(8000000));
    const std::unique_ptr<AVCodecContext, CodecContextFree> encoder(avcodec_alloc_context3(nullptr));
    ASSERT_TRUE(encoder);
    const dmtest::SideData stated = cpbProperties(128000);
    encoder->coded_side_data = static_cast<AVPacketSideData*>(av_mallocz(sizeof(AVPacketSideData)));
    ASSERT_NE(encoder->coded_side_data, nullptr);
    encoder->nb_coded_side_data = 1;
    encoder->coded_side_data[0].type = AV_PKT_DATA_CPB_PROPERTIES;
    encoder->coded_side_data[0].data =
        static_cast<uint8_t*>(av_memdup(stated.bytes.data(), stated.bytes.size()));
    encoder->coded_side_data[0].size = stated.bytes.size();

    StreamSideData::copy(*input, copied, nullptr);
    StreamSideData::copy(*input, reencoded, encoder.get());

    EXPECT_EQ(dmtest::describeSideData(*copied), dmtest::describeSideData(*input));
    AVStream* expected = avformat_new_stream(context.get(), nullptr);
    ASSERT_NE(expected, nullptr);
    add(expected, dmtest::displayMatrix(90));
    add(expected, stated);
    EXPECT_EQ(dmtest::describeSideData(*reencoded), dmtest::describeSideData(*expected));
}
