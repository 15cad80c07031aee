#pragma once

#include <string>
#include <vector>

struct AVStream;

namespace dmtest {

// One piece of a stream's side data: FFmpeg's type (an AVPacketSideDataType) and its bytes.
struct SideData {
    int type;
    std::string bytes;
};

// A display matrix that turns the pictures counterclockwise by degrees (what ffprobe shows as rotation).
SideData displayMatrix(double degrees);
// HDR10 mastering display metadata: BT.2020 primaries, D65 white point, 0.005 to 1000 cd/m².
SideData masteringDisplay();
// HDR10 content light levels, in cd/m².
SideData contentLightLevels(unsigned maxCll, unsigned maxFall);
// An equirectangular 360° projection, turned by the roll in degrees.
SideData equirectangular(int rollDegrees);
// A stereo 3D layout with its two views top and bottom.
SideData topBottom();

// Copies every stream of the medium at input into output (its format chosen by its name), the first video
// stream with the side data added.
void copyWithVideoSideData(const std::string& input, const std::string& output,
                           const std::vector<SideData>& added);

// The stream's side data, one text per piece: FFmpeg's name of its type and its values (32-bit words, or
// bytes in hexadecimal where its size is no multiple of 4), sorted.
std::vector<std::string> describeSideData(const AVStream& stream);

} // namespace dmtest
