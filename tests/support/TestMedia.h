#pragma once

#include <string>
#include <vector>

namespace dmtest {

// Small media files made by the ffmpeg tool at test time.
enum class Media {
    // H.264 320x240, 25 fps, 4 s, a key frame every 12 frames and no B-frames; AAC stereo 48 kHz;
    // a timecode track starting at 01:00:00:00.
    Gop12Mov,
    // ProRes (proxy) 320x240, 25 fps, 1 s, with 48 kHz PCM audio.
    ProResMov,
    // DNxHR 320x240, 25 fps, 1 s, with 48 kHz PCM audio, in MXF.
    DnxhdMxf,
    // 48 kHz 16-bit PCM mono, 3 s.
    Wav,
    // H.264 with B-frames and AAC 44.1 kHz, 2 s, in MP4.
    Mp4,
};

// The file of that kind, made on its first use in this test program.
const std::string& testMedia(Media kind);

// Runs the ffmpeg tool (quiet, overwriting) with these arguments; throws with its messages when it fails.
void runFfmpeg(const std::vector<std::string>& args);

} // namespace dmtest
