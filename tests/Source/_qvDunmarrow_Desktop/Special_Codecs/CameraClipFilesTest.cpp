#include "Special_Codecs/CameraClipFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The names the SDKs give: the stand-in modules follow the same rules, so the command tests see them too.
TEST(CameraClipFiles, NamesTheSidecarAndTheTrimmedClipAsTheSdksDo) {
    const std::string here = std::filesystem::current_path().string();
    const struct {
        KX_MEDIA_FORMAT format;
        std::string input;
        std::string output;
        std::string sidecar;
        std::string trimmed;
    } cases[] = {
        {KX_MEDIA_FORMAT_BRAW, "/c/clip.braw", "/o/t.braw", "/c/clip.sidecar", "/o/t.braw"},
        {KX_MEDIA_FORMAT_BRAW, "/c/clip.BRAW", "/o/t", "/c/clip.sidecar", "/o/t"},
        {KX_MEDIA_FORMAT_BRAW, "clip.braw", "t.braw", here + "/clip.sidecar", here + "/t.braw"},
        {KX_MEDIA_FORMAT_R3D, "/c/A001_C001_0101XY_001.R3D", "/o/x.R3D", "/c/A001_C001_0101XY.RMD",
         "/o/A001_C001_0101XY_001.R3D"},
        {KX_MEDIA_FORMAT_R3D, "/c/A001_C001_0101XY_002.r3d", "/o/x", "/c/A001_C001_0101XY.RMD",
         "/o/A001_C001_0101XY_001.R3D"},
        // Only an underscore and three digits are a reel number.
        {KX_MEDIA_FORMAT_R3D, "/c/clip.R3D", "/o/x.R3D", "/c/clip.RMD", "/o/clip_001.R3D"},
        {KX_MEDIA_FORMAT_R3D, "/c/clip_01.R3D", "/o/x.R3D", "/c/clip_01.RMD", "/o/clip_01_001.R3D"},
        {KX_MEDIA_FORMAT_R3D, "/c/_001.R3D", "/o/x.R3D", "/c/_001.RMD", "/o/_001_001.R3D"},
        {KX_MEDIA_FORMAT_R3D, "A001_C001_0101XY_001.R3D", "x.R3D", here + "/A001_C001_0101XY.RMD",
         here + "/A001_C001_0101XY_001.R3D"},
        {KX_MEDIA_FORMAT_UNKNOWN, "/c/clip.mov", "/o/t.mov", "", "/o/t.mov"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraClipFiles::sidecarOf(c.format, c.input).Str(), c.sidecar) << c.input;
        EXPECT_EQ(CameraClipFiles::trimmedClipOf(c.format, c.input, c.output).Str(), c.trimmed) << c.input;
    }
}
