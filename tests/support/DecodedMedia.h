#pragma once

#include <string>
#include <vector>

namespace dmtest {

// The MD5 of every decoded picture of the medium's first video stream, in display order, as the ffmpeg
// tool's framemd5 output gives them (edit lists applied), as stored: not turned by a display matrix.
std::vector<std::string> videoFrameHashes(const std::string& path);

// The first audio stream of the medium decoded by the ffmpeg tool to mono samples (edit lists and the
// priming they hide applied).
std::vector<float> decodedAudio(const std::string& path);

// The largest magnitude of the samples within radius of a sample index, and where it is.
struct Peak {
    long position = -1;
    float magnitude = 0;
};
Peak peakNear(const std::vector<float>& samples, long position, long radius);

// The sample indices of the impulses in the samples: where the magnitude peaks above half of 0.8 (the
// impulse media's level), at least 1000 samples apart.
std::vector<long> impulsePositions(const std::vector<float>& samples);

// The peaks of the samples whose magnitude reaches level, at least gap samples apart, in order: also
// impulses that a lossy codec left weaker, and impulses close together.
std::vector<Peak> peaksAbove(const std::vector<float>& samples, float level, long gap);

// A decoded picture of a medium's first video stream: its time in seconds on the medium's clock and the MD5
// of its pixels.
struct TimedPicture {
    double time = 0;
    std::string hash;
};
// Every picture of the medium's first video stream, decoded by FFmpeg's libraries, in display order. The
// pictures of an MPEG program stream that begin no PES packet are timed as FFmpeg's reader times them for
// the ffmpeg tool's "genpts".
std::vector<TimedPicture> timedPictures(const std::string& path);

} // namespace dmtest
