#pragma once

struct AVCodecContext;
struct AVStream;

// What a stream's side data says of its pictures or sound (a phone's rotation, HDR mastering display and
// light levels, a 360° projection, a stereo 3D layout, a Dolby Vision configuration ...), given to its
// output stream before the header is written, as the ffmpeg tool's stream copy gives it. The writer
// stores what its format can and passes over the rest.
class StreamSideData {
public:
    // encoder: the encoder of a re-encoded stream, else null. A re-encoded stream leaves out what describes
    // only the input's encoding (its CPB properties) and takes what its encoder states of the new one.
    static void copy(const AVStream& input, AVStream* output, const AVCodecContext* encoder);
};
