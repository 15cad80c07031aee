#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVPacket;

// The main video stream's pictures of the last GOP read, and which of them the input holds whole. Where the
// file is cut, the pictures after the cut in decoding order are missing, and with B-frames some of them are
// shown before pictures it holds: a trim ends before the first picture missing in showing order.
class HeldPictures {
public:
    // A packet of the stream, in reading order; whole: the file's end did not cut it short.
    void add(const AVPacket& packet, bool whole);
    // The last packet added does not decode whole.
    void lastDamaged();
    // A picture read was not held whole.
    bool anyMissing() const;
    // Where the pictures a trim may write end, in the stream's time base, when the pictures after the last
    // one read are missing: the longest run of whole pictures in decoding order (a B-frame may build on any
    // picture decoded before it) that every picture decoded after them is shown after. Those never read are
    // shown after the last one read is decoded; past that, a gap between two pictures wider than the stream's
    // step shows one. INT64_MIN when no picture is held.
    int64_t end() const;
    // Where the pictures read end, INT64_MIN for none.
    int64_t readEnd() const { return m_readEnd; }
    // The file position of the key packet that begins the GOP before the last one, else of the last one; -1
    // when unknown. Decoding from there gives the last GOP's pictures their references.
    int64_t decodeFrom() const;
    // The PTS of the last packet added, AV_NOPTS_VALUE for none.
    int64_t lastPts() const;

private:
    struct Picture {
        int64_t pts;
        int64_t dts;
        int64_t duration;
        bool whole;
    };
    // The stream's step between two pictures: the smallest gap between two shown one after the other, or the
    // shortest duration.
    int64_t spacing() const;
    // The first count pictures of the last GOP are shown before every picture decoded after them.
    bool shownWhole(size_t count, int64_t step) const;

    // The pictures since the last key packet, in reading order.
    std::vector<Picture> m_gop;
    // Where the pictures before them end, INT64_MIN for none.
    int64_t m_endBefore = INT64_MIN;
    int64_t m_lastShownBefore = INT64_MIN;
    int64_t m_readEnd = INT64_MIN;
    int64_t m_keyPosition = -1;
    int64_t m_previousKeyPosition = -1;
};
