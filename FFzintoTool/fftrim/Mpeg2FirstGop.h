#pragma once

struct AVPacket;

// The first GOP of an MPEG-2 stream cut at its key picture. An open GOP shows B-pictures before its key
// picture; the cut drops them, and FFmpeg's MXF writer, which times pictures by their temporal references,
// would then show the GOP late and out of step. The GOP's pictures are renumbered from 0 (less the key
// picture's own number) and its header marked closed, as it now is.
class Mpeg2FirstGop {
public:
    // Renumbers the pictures of the packet while it belongs to the first GOP (from the first packet, a key
    // packet, to the next key packet).
    void apply(AVPacket* packet);

private:
    // The temporal reference of the packet's first picture, 0 without one.
    static int firstTemporalReference(const AVPacket& packet);

    // The temporal reference of the first key picture, -1 before it.
    int m_offset = -1;
    // Past the first GOP, or nothing to renumber.
    bool m_done = false;
};
