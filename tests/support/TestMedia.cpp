/*
 * Makes the media that tests ask for, each on its first request, and keeps them in one temporary
 * folder until the program ends. testMedia() looks in its map first, then tries three ways in
 * turn: a rewrite of 24-bit DVD sound to 20 bits, a packet copy that moves sound later to leave
 * gaps, and a run of the ffmpeg tool with the arguments of recipe(). All three may call
 * testMedia() again for a source medium, so a chain of sources must end at a synthetic one. The
 * map has no lock, so requests belong on one thread.
 */
#include "support/TestMedia.h"

#include "support/FileContent.h"
#include "support/MediaCopy.h"
#include "support/ProcessRunner.h"
#include "support/ProgramStream.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace dmtest {

namespace {

using Arguments = std::vector<std::string>;

// testsrc has no end of its own, so a recipe that uses it needs a -t, or ffmpeg would never
// finish.
const Arguments kVideo320 = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25"};
// At this rate a frame lasts 1601.6 samples of 48 kHz sound, where one at 25 frames a second lasts
// exactly 1920, so most frames here do not begin on a whole sample.
const Arguments kNtscVideo320 = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30000/1001"};
// H.264 with a key frame every 12 frames and no B-frames.
const Arguments kGop12 = {"-c:v",          "libx264", "-g",  "12", "-keyint_min", "12",
                          "-sc_threshold", "0",       "-bf", "0",  "-pix_fmt",    "yuv420p"};

// HEVC with a key frame every 12 frames and 2 B-frames, and AAC stereo.
const Arguments kHevcGop12 = {
    "-c:v", "libx265", "-x265-params", "keyint=12:min-keyint=12:scenecut=0:bframes=2:log-level=error",
    "-c:a", "aac",     "-ac",          "2"};

// MPEG-2 with open GOPs of 12 frames and 2 B-frames.
const Arguments kMpeg2Gop12 = {"-c:v", "mpeg2video", "-g", "12", "-bf", "2"};

// Order matters in the joined list: ffmpeg applies options to the next file named, so inputs come
// first and output options after them. When an option is repeated, the later one wins, which lets
// a recipe put "-bf 2" after kGop12 to replace its "-bf 0".
Arguments join(std::initializer_list<Arguments> parts) {
    Arguments all;
    for (const Arguments& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Mono impulses of 0.8 at samples kFirstImpulse + kImpulseSpacing k, silence between them.
Arguments impulses(double seconds, int rate = 48000) {
    // n is the sample's index. The remainder is always below kImpulseSpacing, so kFirstImpulse
    // must be too, or no impulse would sound. The commas are escaped because a bare comma
    // separates filters in a filter graph.
    return {"-f", "lavfi", "-i",
            "aevalsrc=exprs=if(eq(mod(n\\," + std::to_string(kImpulseSpacing) + ")\\," +
                std::to_string(kFirstImpulse) + ")\\,0.8\\,0):s=" + std::to_string(rate) +
                ":d=" + std::to_string(seconds)};
}

// The video of LpcmVob, as long as the sound (4 s unless given), with this sound in DVD LPCM of these
// arguments.
Arguments lpcmVob(const Arguments& sound, const Arguments& audio, int seconds = 4) {
    // The -t cuts the endless video, so a caller with a sound of another length passes that length
    // too: with a sound of 2 s and the default, the pictures would run on for 2 s after it.
    return join({kVideo320, sound, {"-t", std::to_string(seconds)}, kMpeg2Gop12, {"-c:a", "pcm_dvd"}, audio});
}

// The video of LpcmVob with DVD LPCM of these arguments as long as it: a sine and a saw, whose every sample
// differs from the one before.
Arguments lpcmSawVob(int seconds, const Arguments& audio) {
    // The peaks stay below 0.3 + 0.2 = 0.5, so nothing clips. The sine repeats about every 628
    // samples and the saw every 977, so their sum has no short period and a shifted stretch does
    // not pass for the right one.
    const std::string length = std::to_string(seconds);
    return join({kVideo320,
                 {"-f", "lavfi", "-i",
                  "aevalsrc=exprs=0.3*sin(n*0.01)+0.2*mod(n\\,977)/977:s=48000:d=" + length, "-t", length},
                 kMpeg2Gop12,
                 {"-c:a", "pcm_dvd"},
                 audio});
}

// Impulses every kImpulseSpacing samples, halfway between those of impulses(), and one 100 samples before
// each gap, in frames of 480 samples whose times jump by each gap's length from its sample on.
Arguments gapImpulses(int seconds, std::initializer_list<SoundGap> gaps) {
    const std::string spacing = std::to_string(kImpulseSpacing);
    // The terms of this condition are added up and any sum but zero counts as true, so the plus
    // signs act as "or". The offset must stay below kImpulseSpacing, as in impulses().
    std::string impulseAt =
        "eq(mod(n\\," + spacing + ")\\," + std::to_string(kFirstImpulse + kImpulseSpacing / 2) + ")";
    // PTS counts samples here and is the time before any shift, so each gap's position refers to
    // the sound without gaps, and the lengths of passed gaps add up. Only whole frames move: a gap
    // at 24000 opens exactly there, at the start of frame 50 (50 x 480), while one at 24100 would
    // open at 24480. Positions should therefore be multiples of 480.
    std::string times = "PTS";
    for (const SoundGap& gap : gaps) {
        impulseAt += "+eq(n\\," + std::to_string(gap.at - 100) + ")";
        times += "+if(gte(PTS\\," + std::to_string(gap.at) + ")\\," + std::to_string(gap.length) + "\\,0)";
    }
    return {"-f",
            "lavfi",
            "-i",
            "aevalsrc=exprs=if(" + impulseAt + "\\,0.8\\,0):s=48000:d=" + std::to_string(seconds) + ":n=480",
            "-af",
            "asetpts='" + times + "'"};
}

// The impulses of impulses() and those of kImpulsesAfterCut.
Arguments cutImpulses(double seconds) {
    // As in gapImpulses(), added terms act as "or". The extra positions are sample numbers at the
    // fixed rate of 48000.
    std::string condition =
        "eq(mod(n\\," + std::to_string(kImpulseSpacing) + ")\\," + std::to_string(kFirstImpulse) + ")";
    for (const int sample : kImpulsesAfterCut) {
        condition += "+eq(n\\," + std::to_string(sample) + ")";
    }
    return {"-f", "lavfi", "-i",
            "aevalsrc=exprs=if(" + condition + "\\,0.8\\,0):s=48000:d=" + std::to_string(seconds)};
}

Arguments sine(int rate, double seconds) {
    return {"-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=" + std::to_string(rate) +
                ":duration=" + std::to_string(seconds)};
}

// The name and the ffmpeg arguments (before the output name) of each kind.
std::pair<std::string, Arguments> recipe(Media kind) {
    // A recipe that names testMedia() as its input makes that medium first, while its own
    // arguments are still being put together. Recipes with "-c copy" keep the coded packets of the
    // source, so the two media differ in their container and not in their coded sound or pictures.
    switch (kind) {
    // 4 s at 25 frames a second give 100 frames, with key frames at 0, 12 and so on up to 96.
    // Without use_metadata_tags the MOV muxer would not write the com.apple.quicktime.make key as
    // given.
    case Media::Gop12Mov:
        return {"gop12.mov",
                join({kVideo320,
                      sine(48000, 4),
                      {"-t", "4"},
                      kGop12,
                      {"-c:a", "aac", "-ac", "2", "-timecode", "01:00:00:00", "-movflags",
                       "use_metadata_tags", "-metadata", "com.apple.quicktime.make=Dunmarrow"}})};
    case Media::ProResMov:
        return {"prores.mov",
                join({kVideo320,
                      sine(48000, 1),
                      {"-t", "1", "-c:v", "prores_ks", "-profile:v", "0", "-c:a", "pcm_s16le"}})};
    // The DNxHR profile accepts a picture of 320x240; the older DNxHD profiles take only fixed
    // sizes.
    case Media::DnxhdMxf:
        return {"dnxhd.mxf", join({kVideo320,
                                   sine(48000, 1),
                                   {"-t", "1", "-c:v", "dnxhd", "-profile:v", "dnxhr_lb", "-pix_fmt",
                                    "yuv422p", "-c:a", "pcm_s16le"}})};
    case Media::Wav:
        return {"audio.wav", join({sine(48000, 3), {"-c:a", "pcm_s16le"}})};
    case Media::Mp4:
        return {"clip.mp4",
                join({kVideo320, sine(44100, 2), {"-t", "2"}, kGop12, {"-bf", "2", "-c:a", "aac"}})};
    // With open GOPs, B-frames shown just before a key frame may refer to the GOP before it, so
    // they cannot be decoded when reading starts at that key frame.
    case Media::OpenGopMov:
        return {"opengop.mov", join({kVideo320,
                                     {"-t", "2", "-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p",
                                      "-x264-params", "keyint=12:min-keyint=12:scenecut=0:open-gop=1"}})};
    // 3.003 s at 30000/1001 make 90 frames. The semicolon asks for drop-frame timecode, and the
    // start lies one second before a minute: frame 29 is 00:00:59;29 and frame 30, a key frame, is
    // 00:01:00;02, as the numbers ;00 and ;01 are skipped.
    case Media::DropFrameMov:
        return {"dropframe.mov",
                {"-f",
                 "lavfi",
                 "-i",
                 "testsrc=size=320x240:rate=30000/1001",
                 "-t",
                 "3.003",
                 "-c:v",
                 "libx264",
                 "-g",
                 "30",
                 "-keyint_min",
                 "30",
                 "-sc_threshold",
                 "0",
                 "-bf",
                 "0",
                 "-pix_fmt",
                 "yuv420p",
                 "-timecode",
                 "00:00:59;00"}};
    case Media::H264Mxf:
        return {"h264.mxf", join({kVideo320,
                                  sine(48000, 2),
                                  {"-t", "2"},
                                  kGop12,
                                  {"-c:a", "pcm_s16le", "-timecode", "10:00:00:00"}})};
    case Media::Ac3Mov:
        return {"ac3.mov", join({kVideo320, sine(48000, 2), {"-t", "2"}, kGop12, {"-c:a", "ac3"}})};
    case Media::ImpulseMov:
        return {"impulse.mov",
                join({kVideo320, impulses(3), {"-t", "3"}, kGop12, {"-c:a", "aac", "-b:a", "128k"}})};
    case Media::ImpulseM4a:
        return {"impulse.m4a",
                {"-i", testMedia(Media::ImpulseMov), "-map", "0:a", "-c:a", "aac", "-b:a", "96k"}};
    // time_reference counts samples since midnight: 3917280000 / 48000 = 81610 s, which is
    // 22:40:10. The value is too large for a signed 32-bit integer.
    case Media::BroadcastWav:
        return {"broadcast.wav",
                join({sine(48000, 3),
                      {"-c:a", "pcm_s24le", "-write_bext", "1", "-metadata", "time_reference=3917280000",
                       "-metadata", "description=Scene 12 take 3", "-metadata", "originator=FieldRecorder",
                       "-metadata", "origination_date=2024-05-06", "-metadata", "origination_time=10:11:12",
                       "-metadata", "coding_history=A=PCM,F=48000,W=24,M=mono,T=FieldRecorder"}})};
    // With -ss before -i and no re-encoding, the copy has to start at a key frame: 0.8 s is frame
    // 20, so the packets begin at frame 12 (0.48 s). The edit list then hides the 8 frames in
    // between.
    case Media::EditListMov:
        return {"editlist.mov", {"-ss", "0.8", "-i", testMedia(Media::ImpulseMov), "-c", "copy"}};
    case Media::LongGopMpeg2Mxf:
        return {"longgop.mxf", join({kVideo320,
                                     sine(48000, 2),
                                     {"-t", "2", "-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "2M",
                                      "-c:a", "pcm_s16le", "-timecode", "10:00:00:00"}})};
    case Media::IntraMpeg2Mxf:
        return {"intra.mxf", {"-f",        "lavfi",      "-i",   "testsrc=size=720x576:rate=25",
                              "-f",        "lavfi",      "-i",   "sine=sample_rate=48000:duration=2",
                              "-t",        "2",          "-c:v", "mpeg2video",
                              "-g",        "1",          "-bf",  "0",
                              "-b:v",      "8M",         "-c:a", "pcm_s16le",
                              "-timecode", "10:00:00:00"}};
    // The second input is a single red frame, one second at one frame a second. kGop12 sets
    // libx264 for every video stream, so the PNG codec of stream v:1 has to come after it.
    case Media::CoverMp4:
        return {"cover.mp4", join({kVideo320,
                                   {"-f", "lavfi", "-i", "color=c=red:s=64x64:r=1:d=1", "-t", "2", "-map",
                                    "0", "-map", "1"},
                                   kGop12,
                                   {"-c:v:1", "png", "-disposition:v:1", "attached_pic", "-metadata:s:v:0",
                                    "timecode=01:00:00:00"}})};
    case Media::Mp2Mov:
        return {"mp2.mov", join({kVideo320, impulses(2), {"-t", "2"}, kGop12, {"-c:a", "mp2"}})};
    // The two -map options take pictures and sound only and so leave out the timecode track of the
    // source.
    case Media::Gop12Ts:
        return {"gop12.ts", {"-i", testMedia(Media::Gop12Mov), "-map", "0:v", "-map", "0:a", "-c", "copy"}};
    case Media::BFramesM2ts:
        return {
            "bframes.m2ts",
            join({kVideo320, sine(48000, 4), {"-t", "4"}, kGop12, {"-bf", "2", "-c:a", "aac", "-ac", "2"}})};
    case Media::HevcTs:
        return {"hevc.ts",
                join({kVideo320, sine(48000, 4), {"-t", "4"}, kHevcGop12, {"-pix_fmt", "yuv420p"}})};
    case Media::HevcMov:
        return {"hevc.mov",
                join({kVideo320, sine(48000, 2), {"-t", "2"}, kHevcGop12, {"-pix_fmt", "yuv420p"}})};
    case Media::PqHevcMov:
        return {"pq.mov", join({kVideo320,
                                sine(48000, 2),
                                {"-t", "2"},
                                kHevcGop12,
                                {"-pix_fmt", "yuv420p10le", "-color_primaries", "bt2020", "-color_trc",
                                 "smpte2084", "-colorspace", "bt2020nc"}})};
    case Media::Ac3ImpulseMp4:
        return {"ac3impulse.mp4", join({kVideo320, impulses(2), {"-t", "2"}, kGop12, {"-c:a", "ac3"}})};
    case Media::Mpeg2Ps:
        return {"ps.mpg", join({kVideo320, sine(48000, 4), {"-t", "4"}, kMpeg2Gop12, {"-c:a", "mp2"}})};
    // The target chooses the codecs, the muxer and the rates itself and scales the picture to
    // 720x576.
    case Media::DvdVob:
        return {"dvd.vob", join({kVideo320, sine(48000, 4), {"-t", "4", "-target", "pal-dvd", "-bf", "2"}})};
    case Media::LpcmVob:
        return {"lpcm.vob", join({kVideo320, sine(48000, 4), {"-t", "4"}, kMpeg2Gop12, {"-c:a", "pcm_dvd"}})};
    case Media::LpcmImpulseVob:
        return {"lpcmimpulse.vob", lpcmVob(impulses(4), {"-sample_fmt", "s16", "-ac", "2"})};
    // The DVD LPCM encoder writes 24 bits a sample when given s32, and 16 when given s16.
    case Media::Lpcm24ImpulseVob:
        return {"lpcm24impulse.vob", lpcmVob(impulses(4), {"-sample_fmt", "s32"})};
    case Media::Lpcm24StereoImpulseVob:
        return {"lpcm24stereoimpulse.vob", lpcmVob(impulses(4), {"-sample_fmt", "s32", "-ac", "2"})};
    // testMedia() handles these kinds through twentyBitCopy() before it asks for a recipe, so this
    // throws only when the two switches no longer agree.
    case Media::Lpcm20ImpulseVob:
    case Media::Lpcm20FiveOneImpulseVob:
        throw std::logic_error("20-bit LPCM is rewritten from 24-bit, not made by the ffmpeg tool");
    case Media::Lpcm51ImpulseVob:
        return {"lpcm51impulse.vob", lpcmVob(impulses(4), {"-sample_fmt", "s16", "-ac", "6"})};
    case Media::Lpcm24FiveOneImpulseVob:
        return {"lpcm24fiveoneimpulse.vob", lpcmVob(impulses(2), {"-sample_fmt", "s32", "-ac", "6"}, 2)};
    case Media::Lpcm24FiveOneNtscVob:
        return {"lpcm24fiveonentsc.vob", join({kNtscVideo320,
                                               impulses(2),
                                               {"-t", "2"},
                                               kMpeg2Gop12,
                                               {"-c:a", "pcm_dvd", "-sample_fmt", "s32", "-ac", "6"}})};
    case Media::LpcmGapImpulseVob:
        return {"lpcmgapimpulse.vob",
                lpcmVob(gapImpulses(4, {{kSoundGapAt, kSoundGap}}), {"-sample_fmt", "s16", "-ac", "2"})};
    // The sound has 3 s of samples, and the gaps spread them over a longer time beside 4 s of
    // video.
    case Media::LpcmTwoGapsVob:
        return {"lpcmtwogaps.vob", lpcmVob(gapImpulses(3, {kLpcmSoundGaps[0], kLpcmSoundGaps[1]}),
                                           {"-sample_fmt", "s16", "-ac", "2"})};
    case Media::LpcmStereoOneSecondVob:
        return {"lpcmstereo1s.vob", lpcmSawVob(1, {"-sample_fmt", "s16", "-ac", "2"})};
    case Media::LpcmStereoThreeSecondsVob:
        return {"lpcmstereo3s.vob", lpcmSawVob(3, {"-sample_fmt", "s16", "-ac", "2"})};
    case Media::LpcmMonoTwoSecondsVob:
        return {"lpcmmono2s.vob", lpcmSawVob(2, {"-sample_fmt", "s16"})};
    case Media::ImpulseMp3:
        return {"impulse.mp3", join({impulses(3), {"-c:a", "libmp3lame", "-b:a", "128k"}})};
    case Media::AacMkv:
        return {"aac.mkv",
                join({kVideo320, cutImpulses(3), {"-t", "3"}, kGop12, {"-c:a", "aac", "-b:a", "128k"}})};
    // FLV keeps times in whole milliseconds, while an AAC frame of 1024 samples lasts 21.33 ms at
    // 48000 and 23.22 ms at 44100, so the stored times are rounded.
    case Media::AacFlv:
        return {"aac.flv", {"-i", testMedia(Media::AacMkv), "-map", "0", "-c", "copy"}};
    case Media::Aac44Mkv:
        return {"aac44.mkv",
                join({kVideo320, impulses(3, 44100), {"-t", "3"}, kGop12, {"-c:a", "aac", "-b:a", "128k"}})};
    case Media::Aac44Flv:
        return {"aac44.flv", {"-i", testMedia(Media::Aac44Mkv), "-map", "0", "-c", "copy"}};
    case Media::Mp3Mov:
        return {"mp3.mov", join({kVideo320, cutImpulses(3), {"-t", "3"}, kGop12, {"-c:a", "libmp3lame"}})};
    case Media::Mp3Ts:
        return {"mp3.ts", {"-i", testMedia(Media::Mp3Mov), "-map", "0", "-c", "copy"}};
    case Media::Mp3Avi:
        return {"mp3.avi", {"-i", testMedia(Media::Mp3Mov), "-map", "0", "-c", "copy"}};
    case Media::PcmAvi:
        return {"pcm.avi", join({kVideo320, cutImpulses(3), {"-t", "3"}, kGop12, {"-c:a", "pcm_s16le"}})};
    case Media::BFramesAvi:
        return {"bframes.avi",
                join({kVideo320, cutImpulses(3), {"-t", "3"}, kGop12, {"-bf", "2", "-c:a", "pcm_s16le"}})};
    // MOV puts a length before each H.264 unit and keeps the parameter sets apart; the filter
    // turns this into start codes with the parameter sets in the stream.
    case Media::OpenGopAvi:
        return {"opengop.avi",
                {"-i", testMedia(Media::OpenGopMov), "-c", "copy", "-bsf:v", "h264_mp4toannexb"}};
    case Media::Mpeg4Avi:
        return {"mpeg4.avi",
                join({kVideo320,
                      cutImpulses(3),
                      {"-t", "3", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-c:a", "pcm_s16le"}})};
    case Media::Mp3Mkv:
        return {"mp3.mkv", {"-i", testMedia(Media::Mp3Mov), "-map", "0", "-c", "copy"}};
    case Media::VorbisWebm:
        return {"vorbis.webm", join({kVideo320,
                                     cutImpulses(3),
                                     {"-t", "3", "-c:v", "libvpx-vp9", "-g", "12", "-keyint_min", "12",
                                      "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libvorbis"}})};
    // Video comes from the first input and sound from the second, so Opus encodes fresh impulses
    // and not sound that Vorbis has already changed.
    case Media::OpusWebm:
        return {"opus.webm",
                join({{"-i", testMedia(Media::VorbisWebm)},
                      cutImpulses(3),
                      {"-t", "3", "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "libopus"}})};
    case Media::VorbisOgg:
        return {"vorbis.ogg", join({impulses(3), {"-c:a", "libvorbis"}})};
    case Media::ImpulseAdts:
        return {"impulse.aac", join({impulses(2), {"-c:a", "aac"}})};
    case Media::ImpulseAc3:
        return {"impulse.ac3", join({impulses(2), {"-c:a", "ac3"}})};
    case Media::ImpulseEac3:
        return {"impulse.eac3", join({impulses(2), {"-c:a", "eac3"}})};
    case Media::ImpulseMp2:
        return {"impulse.mp2", join({impulses(2), {"-c:a", "mp2"}})};
    case Media::Ac3ImpulseTs:
        return {"ac3impulse.ts", join({kVideo320, impulses(3), {"-t", "3"}, kGop12, {"-c:a", "ac3"}})};
    case Media::PcmImpulseMkv:
        return {"pcmimpulse.mkv", join({kVideo320, impulses(3), {"-t", "3"}, kGop12, {"-c:a", "pcm_s16le"}})};
    case Media::AacGapsMp4:
    case Media::AacGapsMkv:
    case Media::Ac3GapsTs:
    case Media::PcmGapsMkv:
    case Media::AacLongGapM4a:
    case Media::OpusGapsWebm:
    case Media::VorbisGapsWebm:
    case Media::PcmShortGapMkv:
        throw std::logic_error(
            "media with gaps in their sound are copied from others, not made by the ffmpeg tool");
    // Frames 0 to 24 keep 25 a second. From then on the time is (2N - 25) / 25: frame 25 at 1.00
    // s, frame 26 at 1.08 s, so the second half runs at 12.5 a second. Passthrough keeps these
    // times, with no frame repeated or dropped to even them out.
    case Media::VariableRateMov:
        return {"vfr.mov", join({kVideo320,
                                 {"-t", "2", "-vf", "setpts='if(lt(N,25),N,2*N-25)/(25*TB)'", "-fps_mode",
                                  "passthrough"},
                                 kGop12})};
    }
    // There is no default label above, so the compiler can warn about a kind that has no case.
    throw std::logic_error("unknown media kind");
}

// A medium of 20-bit DVD LPCM: the 24-bit one it is rewritten from, and its name.
struct TwentyBitCopy {
    Media source;
    const char* name;
};

// An empty result means that the kind is made another way. A kind listed here also needs its
// throwing case in recipe(), and the source must have the same channels as the copy is meant to
// have.
std::optional<TwentyBitCopy> twentyBitCopy(Media kind) {
    switch (kind) {
    case Media::Lpcm20ImpulseVob:
        return TwentyBitCopy{Media::Lpcm24StereoImpulseVob, "lpcm20impulse.vob"};
    case Media::Lpcm20FiveOneImpulseVob:
        return TwentyBitCopy{Media::Lpcm24FiveOneImpulseVob, "lpcm20fiveoneimpulse.vob"};
    default:
        return std::nullopt;
    }
}

// A medium with gaps in its sound: the medium it is copied from, its name and the gaps.
struct GapsCopy {
    Media source;
    const char* name;
    std::vector<SoundGap> gaps;
};

// An empty result sends testMedia() on to recipe(). The source's sound must reach past the last
// gap's position, or no packet would move for that gap.
std::optional<GapsCopy> gapsCopy(Media kind) {
    const std::vector<SoundGap> gaps(std::begin(kSoundGaps), std::end(kSoundGaps));
    switch (kind) {
    case Media::AacGapsMp4:
        return GapsCopy{Media::ImpulseMov, "aacgaps.mp4", gaps};
    case Media::AacGapsMkv:
        return GapsCopy{Media::ImpulseMov, "aacgaps.mkv", gaps};
    case Media::Ac3GapsTs:
        return GapsCopy{Media::Ac3ImpulseTs, "ac3gaps.ts", gaps};
    case Media::PcmGapsMkv:
        return GapsCopy{Media::PcmImpulseMkv, "pcmgaps.mkv", gaps};
    case Media::AacLongGapM4a:
        return GapsCopy{Media::ImpulseM4a, "aaclonggap.m4a", {kLongSoundGap}};
    case Media::OpusGapsWebm:
        return GapsCopy{Media::OpusWebm, "opusgaps.webm", gaps};
    case Media::VorbisGapsWebm:
        return GapsCopy{Media::VorbisWebm, "vorbisgaps.webm", gaps};
    case Media::PcmShortGapMkv:
        return GapsCopy{Media::PcmImpulseMkv, "pcmshortgap.mkv", {kShortSoundGap}};
    default:
        return std::nullopt;
    }
}

// Copies every stream of the medium, the packets of its sound moved later by the length of each gap whose
// sample (counted from the stream's start) they begin at or after.
void copyWithSoundGaps(const std::string& input, const std::string& output,
                       const std::vector<SoundGap>& gaps) {
    MediaCopyChanges changes;
    changes.packet = [&gaps](const AVStream& stream, AVPacket& packet) {
        // Pictures keep their times, so the sound after a gap plays later against them than in the
        // source.
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO || packet.pts == AV_NOPTS_VALUE) {
            return;
        }
        const AVRational sample{1, stream.codecpar->sample_rate};
        // A stream need not start at zero, as is common in transport streams, while gap positions
        // count from its first sample.
        const int64_t start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
        int64_t moved = 0;
        for (const SoundGap& gap : gaps) {
            // The test uses the packet's time before any move, so the order of the gaps does not
            // matter. In a time base of 1/1000 with sound at 48000, a gap at 48000 of 4800 samples
            // moves packets from 1000 on by 100. A packet that begins before the gap stays whole,
            // so the hole opens at the next packet.
            if (packet.pts - start >= av_rescale_q(gap.at, sample, stream.time_base)) {
                moved += av_rescale_q(gap.length, sample, stream.time_base);
            }
        }
        // Both times move by the same amount, which keeps the decoding time from passing the
        // presentation time.
        packet.pts += moved;
        if (packet.dts != AV_NOPTS_VALUE) {
            packet.dts += moved;
        }
    };
    copyMedium(input, output, changes);
}

// Folders are tried in the order of PATH and the first executable match wins. An unset PATH falls
// back to /usr/bin.
std::string programPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw std::runtime_error(name + " is not installed");
}

} // namespace

std::string ffmpegOutput(const std::vector<std::string>& args) {
    // The search runs once per program. If it throws, the static stays uninitialized and the next
    // call searches again.
    static const std::string program = programPath("ffmpeg");
    // -nostdin keeps ffmpeg from reading the test's input, -y overwrites without asking, and the
    // log level leaves only errors in the text that the exception below carries.
    Arguments all = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    const char* home = std::getenv("HOME");
    const ProcessOutput output = runProcess(program, all, home != nullptr ? home : "/");
    if (output.exitCode != 0) {
        throw std::runtime_error("ffmpeg failed: " + output.err);
    }
    return output.out;
}

void runFfmpeg(const std::vector<std::string>& args) {
    // What ffmpeg printed is dropped, but a failed run still throws.
    ffmpegOutput(args);
}

// The sample is counted in the sound without gaps, and one exactly at a gap's position is already
// after it, as in copyWithSoundGaps(). With gaps of 200 at 1000 and 500 at 3000, sample 999 gives
// 0, sample 1000 gives 200 and sample 3000 gives 700.
long gapSamplesBefore(long sample, const std::vector<SoundGap>& gaps) {
    long length = 0;
    for (const SoundGap& gap : gaps) {
        length += sample >= gap.at ? gap.length : 0;
    }
    return length;
}

// The returned reference stays valid while nested or later calls add media, because a std::map
// does not move its elements.
const std::string& testMedia(Media kind) {
    static const TempDir folder;
    static std::map<Media, std::string> made;
    const auto found = made.find(kind);
    if (found != made.end()) {
        return found->second;
    }
    if (const std::optional<TwentyBitCopy> copy = twentyBitCopy(kind)) {
        const std::string path = folder.file(copy->name);
        // The source is made and entered in the map before this kind is, by the nested call.
        writeFile(path, withTwentyBitLpcm(readFile(testMedia(copy->source))));
        return made.emplace(kind, path).first->second;
    }
    if (const std::optional<GapsCopy> copy = gapsCopy(kind)) {
        const std::string path = folder.file(copy->name);
        copyWithSoundGaps(testMedia(copy->source), path, copy->gaps);
        return made.emplace(kind, path).first->second;
    }
    auto [name, args] = recipe(kind);
    const std::string path = folder.file(name);
    // The output name goes last, so that the options before it apply to it.
    args.push_back(path);
    runFfmpeg(args);
    // The path is recorded only after ffmpeg succeeded. A failed run leaves no entry, and the next
    // request tries again, overwriting a partial file.
    return made.emplace(kind, path).first->second;
}

} // namespace dmtest
