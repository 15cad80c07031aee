#pragma once

// The Xing, Info or VBRI tag that an MP3's first frame may hold instead of audio: it declares the length
// of the stream in bytes, counted from that frame's start. FFmpeg times a frame cut short as a whole one,
// so only these bytes tell an MP3 cut inside its last frame.
class Mp3InfoTag {
public:
    // The file at path holds fewer bytes than its tag declares; false without a tag that declares them.
    static bool holdsLessThanDeclared(const char* path);
};
