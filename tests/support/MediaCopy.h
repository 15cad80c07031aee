#pragma once

#include <functional>
#include <string>

struct AVPacket;
struct AVStream;

namespace dmtest {

// What a copy does to each output stream before the header is written (its parameters and time base copied
// from its input stream, which is given), and to each packet before it is written (its times still in its
// input stream's time base).
struct MediaCopyChanges {
    std::function<void(const AVStream& input, AVStream& output)> stream = [](const AVStream&, AVStream&) {};
    std::function<void(const AVStream& input, AVPacket& packet)> packet = [](const AVStream&, AVPacket&) {};
};

// Copies every stream of the medium at input into output (its format chosen by its name) through FFmpeg's
// libraries, with the changes; throws with FFmpeg's text of an error.
void copyMedium(const std::string& input, const std::string& output, const MediaCopyChanges& changes);

} // namespace dmtest
