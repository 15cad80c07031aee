#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dmtest {

// One stream of a medium as FFmpeg reads it back.
struct StreamProbe {
    // "video", "audio", "data" ...
    std::string type;
    std::string codec;
    int packets = 0;
    // PTS of the packet read first, and whether it is a key packet.
    int64_t firstPts = 0;
    bool firstKey = false;
    // Smallest and largest PTS read.
    int64_t minPts = 0;
    int64_t maxPts = 0;
    // Every packet had a PTS, and every DTS was greater than the one before.
    bool everyPts = true;
    bool risingDts = true;
    // The stream's duration in its time base.
    int64_t duration = 0;
    // The same in seconds; 0 when the stream has none.
    double seconds = 0;
    bool isDefault = false;
    std::map<std::string, std::string> metadata;
    // The stream's side data, as describeSideData gives it.
    std::vector<std::string> sideData;
    // Audio only: samples decoded from all packets, and the bits of a sample as FFmpeg reads them from the
    // stream's header.
    int64_t samples = 0;
    int bitsPerSample = 0;
};

struct MediaProbe {
    std::string format;
    std::map<std::string, std::string> metadata;
    std::vector<StreamProbe> streams;
};

// Reads the medium with FFmpeg's libraries (and decodes its audio); fails the test when it cannot.
MediaProbe probeMedia(const std::string& path);

// One packet of a stream as FFmpeg's reader gives it.
struct PacketProbe {
    int64_t pts = 0;
    int64_t dts = 0;
    // Where its bytes lie in the file.
    int64_t position = 0;
    int size = 0;
    bool key = false;
};
// The packets of the medium's stream of that index, in reading order.
std::vector<PacketProbe> packetsOf(const std::string& path, int stream);

// The time of the first decoded sample of the medium's first audio stream, in seconds on the medium's clock.
double audioStartTime(const std::string& path);
// The sample of the medium's first audio stream at a time of the medium (0 before its first sample),
// counted as FFmpeg's tools count the samples: from the first decoded frame's time on.
long audioSampleAtTime(const std::string& path, double seconds);
// The same at the time of the picture of that index (display order) of its first video stream, a picture
// without a PTS (AVI's H.264) at its DTS, as the ffmpeg tool places it. A container may start the audio
// before or after the video (Matroska shifts both by the encoder's priming, MPEG-TS starts them at
// different clock times).
long audioSampleAtPicture(const std::string& path, int picture);

} // namespace dmtest
