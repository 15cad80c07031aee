/*
 * Takes the first video packet of a DNxHD and of a ProRes test medium and checks the picture size
 * that FrameInfo reads from the packet's bytes. The same DNxHD bytes, given with shorter lengths,
 * show where parsing is refused.
 */
#include "fftrim/FrameInfo.h"

#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// The first video packet of a medium.
std::vector<uint8_t> firstVideoPacket(const std::string& path) {
    AVFormatContext* input = nullptr;
    std::vector<uint8_t> data;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << path;
        return data;
    }
    AVPacket* packet = av_packet_alloc();
    // Stops at the first video packet that has bytes. They are copied before the unref, which may
    // release the packet's buffer.
    while (data.empty() && av_read_frame(input, packet) >= 0) {
        if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            data.assign(packet->data, packet->data + packet->size);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return data;
}

} // namespace

TEST(FrameInfo, SizesFromTheFirstPacketHeaders) {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dnx = firstVideoPacket(dmtest::testMedia(dmtest::Media::DnxhdMxf));
    ASSERT_TRUE(FrameInfo::parse_dnx_resolution(dnx.data(), static_cast<int>(dnx.size()), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // The vector is a copy, so its header can be altered: with bit 1 of byte 5 set, 240 lines
    // become 480.
    dnx[5] |= 2;
    ASSERT_TRUE(FrameInfo::parse_dnx_resolution(dnx.data(), static_cast<int>(dnx.size()), &width, &height));
    EXPECT_EQ(height, 480) << "a field-coded picture holds twice the stored lines";

    std::vector<uint8_t> prores = firstVideoPacket(dmtest::testMedia(dmtest::Media::ProResMov));
    width = height = 0;
    ASSERT_TRUE(
        FrameInfo::parse_prores_resolution(prores.data(), static_cast<int>(prores.size()), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST(FrameInfo, ShortPacketsAreNotRead) {
    const std::vector<uint8_t> dnx = firstVideoPacket(dmtest::testMedia(dmtest::Media::DnxhdMxf));
    // No picture has a size of -5, so finding it afterwards proves that a refused call leaves both
    // outputs untouched.
    int width = -5;
    int height = -5;
    // 27 is one byte short of the least length accepted, as the call with 28 at the end shows.
    EXPECT_FALSE(FrameInfo::parse_dnx_resolution(dnx.data(), 27, &width, &height));
    EXPECT_FALSE(FrameInfo::parse_prores_resolution(dnx.data(), 19, &width, &height));
    EXPECT_FALSE(FrameInfo::parse_dnx_resolution(nullptr, 0, &width, &height));
    EXPECT_EQ(width, -5);
    EXPECT_EQ(height, -5);
    EXPECT_TRUE(FrameInfo::parse_dnx_resolution(dnx.data(), 28, &width, &height));
}
