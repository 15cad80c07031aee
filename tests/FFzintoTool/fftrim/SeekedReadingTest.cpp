/*
 * Feeds scripted packets to SeekedReading through its read callback and compares the order and DTS
 * of what next() hands out. The first packet of a stream is held until the stream's second one
 * arrives, since only then can a repeated DTS be seen. Packets of the attached picture are passed
 * on at once.
 */
#include "fftrim/SeekedReading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct ReadPacket {
    int stream;
    int64_t dts;
    int64_t duration;
};

// Stream 0 video, stream 1 audio, stream 2 an attached picture.
class SeekedPackets : public testing::Test {
protected:
    AVFormatContext* input = avformat_alloc_context();

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(avformat_new_stream(input, nullptr), nullptr);
        }
        input->streams[2]->disposition = AV_DISPOSITION_ATTACHED_PIC;
    }
    void TearDown() override { avformat_free_context(input); }

    // "stream:dts" of every packet handed out, in order.
    std::vector<std::string> readAll(const std::vector<ReadPacket>& packets) {
        size_t index = 0;
        SeekedReading reading(input, [&](AVPacket* packet) {
            // False ends the input, upon which packets still held are handed out.
            if (index == packets.size()) {
                return false;
            }
            packet->stream_index = packets[index].stream;
            packet->dts = packets[index].dts;
            packet->duration = packets[index].duration;
            ++index;
            return true;
        });
        std::vector<std::string> out;
        AVPacket* packet = av_packet_alloc();
        while (reading.next(packet)) {
            out.push_back(std::to_string(packet->stream_index) + ":" + std::to_string(packet->dts));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return out;
    }
};

} // namespace

TEST_F(SeekedPackets, TheFirstPacketsRepeatedDtsMovesBeforeTheNextOne) {
    // Video's first 13 waits for the second 13, then leaves as 13 - 1 = 12, one duration earlier.
    // Audio's 24960 waits for 26880 and keeps its DTS, so it comes after the picture.
    EXPECT_EQ(readAll({{0, 13, 1}, {1, 24960, 1920}, {0, 13, 1}, {2, 0, 0}, {1, 26880, 1920}, {0, 14, 1}}),
              (std::vector<std::string>{"0:12", "0:13", "2:0", "1:24960", "1:26880", "0:14"}));
}

TEST_F(SeekedPackets, DtsThatReallyGoBackwardsStayAsTheyAre) {
    // Only an equal DTS on the first two packets is corrected. A step back from 14 to 13 and a
    // later repeat of 15 stay.
    EXPECT_EQ(readAll({{0, 14, 1}, {0, 13, 1}, {0, 15, 1}, {0, 15, 1}}),
              (std::vector<std::string>{"0:14", "0:13", "0:15", "0:15"}));
}

TEST_F(SeekedPackets, AStreamsOnlyPacketComesAtTheEnd) {
    EXPECT_EQ(readAll({{1, 100, 10}, {0, 5, 1}, {0, 6, 1}}),
              (std::vector<std::string>{"0:5", "0:6", "1:100"}));
}
