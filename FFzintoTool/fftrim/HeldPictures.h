#pragma once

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
    // Where the pictures held end, in the stream's time base, when the pictures after the last one read are
    // missing: at the first missing picture in showing order. A missing picture is decoded after the last
    // one read, so it is shown after that one's DTS; past it, a gap between two pictures held wider than the
    // stream's spacing shows one. INT64_MIN when no picture is held.
    int64_t end() const;
    // Where the pictures read end, INT64_MIN for none.
    int64_t readEnd() const { return m_readEnd; }
    // The file position of the key packet that begins the GOP before the last one, else of the last one; -1
    // when unknown. Decoding from there gives the last GOP's pictures their references.
    int64_t decodeFrom() const;
    // Of the last packet added: its PTS, and whether it is a key packet.
    int64_t lastPts() const;

private:
    struct Picture {
        int64_t pts;
        int64_t dts;
        int64_t duration;
        bool whole;
    };
    // The smallest gap between two pictures shown one after the other.
    int64_t spacing(const std::vector<const Picture*>& shown) const;

    // The pictures since the last key packet, in reading order.
    std::vector<Picture> m_gop;
    // Where the pictures before them end, INT64_MIN for none.
    int64_t m_endBefore = INT64_MIN;
    int64_t m_lastShownBefore = INT64_MIN;
    int64_t m_readEnd = INT64_MIN;
    int64_t m_keyPosition = -1;
    int64_t m_previousKeyPosition = -1;
};
