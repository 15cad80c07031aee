#include "fftrim/HeldPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
}

namespace {

// A picture as a reader gives it, in frames: shown at pts, decoded at dts, one frame long.
struct Read {
    int64_t pts;
    int64_t dts;
    bool key = false;
    bool whole = true;
};

int64_t heldEnd(const std::vector<Read>& pictures, bool lastDamaged = false) {
    HeldPictures held;
    for (const Read& read : pictures) {
        AVPacket packet{};
        packet.pts = read.pts;
        packet.dts = read.dts;
        packet.duration = 1;
        packet.pos = read.pts * 1000;
        packet.flags = read.key ? AV_PKT_FLAG_KEY : 0;
        held.add(packet, read.whole);
    }
    if (lastDamaged) {
        held.lastDamaged();
    }
    return held.end();
}

} // namespace

// The pictures written from a cut input end before the first one it misses in showing order: one cut short,
// damaged, or decoded after the last one read (with B-frames shown before pictures read).
TEST(HeldPictures, EndBeforeTheFirstMissingPictureShown) {
    // Decoding order of GOPs of 6 with 2 B-frames: I0 P3 B1 B2 P6 B4 B5; DTS two frames before the I's PTS.
    const std::vector<Read> gop = {{0, -2, true}, {3, -1}, {1, 0}, {2, 1}, {6, 2}, {4, 3}, {5, 4}};
    const auto upTo = [&gop](size_t count) { return std::vector<Read>(gop.begin(), gop.begin() + count); };
    const struct {
        const char* label;
        std::vector<Read> pictures;
        bool lastDamaged;
        int64_t end;
    } cases[] = {
        {"every picture read", gop, false, 7},
        {"cut after P6: B4 and B5 are missing", upTo(5), false, 4},
        {"cut inside P6", {gop[0], gop[1], gop[2], gop[3], {6, 2, false, false}}, false, 4},
        {"P6 damaged", upTo(5), true, 4},
        // B1 builds on P3, which would be shown after the missing B2.
        {"cut after B1: B2 is missing", upTo(3), false, 1},
        // GOPs of 4: I0 P3 B1 B2, then I4.
        {"cut after the next GOP's key, whole", {gop[0], gop[1], gop[2], gop[3], {4, 2, true}}, false, 5},
        {"cut inside the first key", {{0, -2, true, false}}, false, INT64_MIN},
        // Pyramid: I0 P4 B2 b1 b3, cut after B2.
        {"pyramid cut after B2: b1 is missing", {{0, -2, true}, {4, -1}, {2, 0}}, false, 1},
        // Without B-frames a longer step is a change of rate, not a missing picture.
        {"no B-frames, steps of 1, 2 and 1", {{0, 0, true}, {1, 1}, {3, 3}, {4, 4}}, false, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heldEnd(c.pictures, c.lastDamaged), c.end) << c.label;
    }
}
