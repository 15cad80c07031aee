#pragma once

#include <string>
#include <vector>

namespace dmtest {

// Small media files made by the ffmpeg tool at test time.
enum class Media {
    // H.264 320x240, 25 fps, 4 s, a key frame every 12 frames and no B-frames; AAC stereo 48 kHz;
    // a timecode track starting at 01:00:00:00; the container key "com.apple.quicktime.make".
    Gop12Mov,
    // ProRes (proxy) 320x240, 25 fps, 1 s, with 48 kHz PCM audio.
    ProResMov,
    // DNxHR 320x240, 25 fps, 1 s, with 48 kHz PCM audio, in MXF.
    DnxhdMxf,
    // 48 kHz 16-bit PCM mono, 3 s.
    Wav,
    // H.264 with B-frames, a key frame every 12 frames, and AAC 44.1 kHz mono, 2 s, in MP4.
    Mp4,
    // H.264 with open GOPs of 12 frames and B-frames, 25 fps, 2 s, no audio.
    OpenGopMov,
    // H.264 at 30000/1001 fps, a key frame every 30 frames, 3 s, drop-frame timecode 00:00:59;00.
    DropFrameMov,
    // H.264 25 fps, a key frame every 12 frames, 2 s, 48 kHz PCM, in MXF with timecode 10:00:00:00.
    H264Mxf,
    // H.264 25 fps, a key frame every 12 frames, 2 s, with AC-3 audio.
    Ac3Mov,
    // H.264, a key frame every 12 frames, 2 s: 25 frames at 25 fps, then 13 at 12.5 fps.
    VariableRateMov,
    // H.264 25 fps, a key frame every 12 frames, 3 s, with AAC mono 48 kHz at 128 kbit/s holding impulses
    // at samples 100 + 4800 k (see kImpulseSpacing) and silence between them.
    ImpulseMov,
    // The impulse audio of ImpulseMov alone, AAC at 96 kbit/s in M4A.
    ImpulseM4a,
    // A broadcast WAV: 48 kHz 24-bit PCM mono, 3 s, with a bext chunk (time reference 3917280000,
    // description, originator, origination date and time, coding history).
    BroadcastWav,
    // ImpulseMov copied from 0.8 s: its edit lists start inside the media, the video at frame 8 of a GOP
    // whose key packet and seven more are marked discarded.
    EditListMov,
    // MPEG-2 320x240, 25 fps, 2 s, open GOPs of 12 frames with 2 B-frames, 48 kHz PCM, timecode
    // 10:00:00:00, in MXF.
    LongGopMpeg2Mxf,
    // Intra-only MPEG-2 720x576, 25 fps, 2 s, 48 kHz PCM, timecode 10:00:00:00, in MXF.
    IntraMpeg2Mxf,
    // H.264 25 fps, a key frame every 12 frames, 2 s, with a PNG cover picture and the container timecode
    // 01:00:00:00, in MP4.
    CoverMp4,
    // H.264 25 fps, a key frame every 12 frames, 2 s, with the impulses of ImpulseMov in MP2 audio.
    Mp2Mov,
    // The video and audio of Gop12Mov copied into MPEG-TS (no B-frames, AAC with ADTS headers).
    Gop12Ts,
    // H.264 320x240, 25 fps, 4 s, a key frame every 12 frames and 2 B-frames, AAC stereo 48 kHz, in M2TS,
    // like a camera's file.
    BFramesM2ts,
    // HEVC 320x240, 25 fps, 4 s, a key frame every 12 frames and 2 B-frames, AAC stereo 48 kHz, in MPEG-TS.
    HevcTs,
    // The same, 2 s, in MOV, and in 10 bits tagged as HDR10 (BT.2020 primaries and matrix, PQ transfer).
    HevcMov,
    PqHevcMov,
    // H.264 25 fps, a key frame every 12 frames, 2 s, with the impulses of ImpulseMov in AC-3 audio, in MP4.
    Ac3ImpulseMp4,
    // MPEG-2 320x240, 25 fps, 4 s, GOPs of 12 frames with 2 B-frames, MP2 48 kHz, in MPEG-PS: the frames
    // that begin no PES packet have no PTS.
    Mpeg2Ps,
    // A DVD's VOB (the ffmpeg tool's "pal-dvd" target with 2 B-frames): MPEG-2 720x576, 25 fps, 4 s, GOPs
    // of 15 frames, AC-3 48 kHz, behind a stream of DVD navigation packets.
    DvdVob,
    // MPEG-2 320x240, 25 fps, 4 s, GOPs of 12 frames with 2 B-frames, DVD LPCM 48 kHz, in a VOB.
    LpcmVob,
    // The video of LpcmVob with the impulses of ImpulseMov in DVD LPCM 48 kHz, 16-bit stereo and 24-bit mono
    // (whose decoder carries an incomplete group of samples over from one packet to the next), in a VOB.
    LpcmImpulseVob,
    Lpcm24ImpulseVob,
    // The same in 24-bit stereo, and rewritten as 20-bit stereo holding its samples cut to 20 bits (which
    // FFmpeg's encoder cannot write).
    Lpcm24StereoImpulseVob,
    Lpcm20ImpulseVob,
    // The same in 16-bit 5.1, which FFmpeg's decoder calls "5.1" and its encoder takes only as "5.1(side)".
    Lpcm51ImpulseVob,
    // The same, 2 s, in 24-bit 5.1, which FFmpeg's encoder codes in groups of 4 samples of each channel, and
    // rewritten as 20-bit 5.1.
    Lpcm24FiveOneImpulseVob,
    Lpcm20FiveOneImpulseVob,
    // The same with MPEG-2 320x240 at 30000/1001 fps (NTSC), GOPs of 12 frames with 2 B-frames.
    Lpcm24FiveOneNtscVob,
    // The same in 16-bit stereo with a gap in the sound: its times jump by kSoundGap samples (0.2 s) from the
    // sample kSoundGapAt (3 s) on, between two of the source's frames of 480 samples. Its impulses lie
    // kImpulseSpacing apart and one 100 samples before the gap, in the DVD LPCM packet whose time marks the
    // first of the writer's frames after the gap (the packet begins 183 samples before the gap).
    LpcmGapImpulseVob,
    // The same with two gaps in the sound (kLpcmSoundGaps): 0.2 s, not a whole number of the LPCM writer's
    // frames of 502 samples, and 48 of those frames; one impulse lies 100 samples before each gap.
    LpcmTwoGapsVob,
    // The video of LpcmVob as long as DVD LPCM 48 kHz of a sine and a saw (each sample differs from the one
    // before), in a VOB: 16-bit stereo of 1 s and 3 s, and 16-bit mono of 2 s. No frame of the LPCM writer
    // begins in the last LPCM packet of each (nor in that of Lpcm24StereoImpulseVob).
    LpcmStereoOneSecondVob,
    LpcmStereoThreeSecondsVob,
    LpcmMonoTwoSecondsVob,
    // The impulses of ImpulseMov, 3 s, in MP3 at 128 kbit/s, whose Info tag declares its frames, its bytes
    // and the encoder's delay (1105 samples) that the decoder drops.
    ImpulseMp3,
    // H.264 25 fps, a key frame every 12 frames, 3 s, with AAC at 128 kbit/s of the cut impulses (see
    // kImpulsesAfterCut), in Matroska: packets timed in milliseconds, the video shifted by the AAC
    // encoder's priming.
    AacMkv,
    // The streams of AacMkv copied into FLV, also timed in milliseconds.
    AacFlv,
    // AacMkv and AacFlv with the impulses of ImpulseMov at 44.1 kHz: most of its 1024-sample frames begin
    // between two milliseconds.
    Aac44Mkv,
    Aac44Flv,
    // H.264 25 fps, a key frame every 12 frames, 3 s, with MP3 of the cut impulses, in MOV.
    Mp3Mov,
    // The streams of Mp3Mov copied into MPEG-TS, AVI (which times MP3 by whole packets) and Matroska.
    Mp3Ts,
    Mp3Avi,
    Mp3Mkv,
    // H.264 25 fps, a key frame every 12 frames, 3 s, with 16-bit PCM of the cut impulses, in AVI, which
    // stores no PTS; without B-frames and with 2 of them.
    PcmAvi,
    BFramesAvi,
    // The video of OpenGopMov copied into AVI.
    OpenGopAvi,
    // MPEG-4 Part 2 25 fps, open GOPs of 12 frames with 2 B-frames, 3 s, with 16-bit PCM of the cut
    // impulses, in AVI.
    Mpeg4Avi,
    // VP9 25 fps, a key frame every 12 frames, 3 s, with Vorbis of the cut impulses, in WebM.
    VorbisWebm,
    // The video of VorbisWebm with Opus of the cut impulses, in WebM.
    OpusWebm,
    // The impulses of ImpulseMov alone, 2 s, in the other elementary files that field recorders and
    // encoders write (see ImpulseMp3): AAC with ADTS headers, AC-3, E-AC-3 and MP2.
    ImpulseAdts,
    ImpulseAc3,
    ImpulseEac3,
    ImpulseMp2,
    // The video of ImpulseMov with the impulses of ImpulseMov in AC-3 in MPEG-TS, and in 16-bit PCM in
    // Matroska.
    Ac3ImpulseTs,
    PcmImpulseMkv,
    // ImpulseMov copied into MP4 and into Matroska, Ac3ImpulseTs and PcmImpulseMkv copied, each with the gaps
    // of kSoundGaps in its sound (0.2 s, then 1 s).
    AacGapsMp4,
    AacGapsMkv,
    Ac3GapsTs,
    PcmGapsMkv,
    // ImpulseM4a copied with the gap of kLongSoundGap (1.5 s) in its sound, whose first packet after the gap
    // holds an impulse.
    AacLongGapM4a,
    // OpusWebm and VorbisWebm copied with the gaps of kSoundGaps in their sound.
    OpusGapsWebm,
    VorbisGapsWebm,
    // PcmImpulseMkv copied with the gap of kShortSoundGap (5 ms) in its sound.
    PcmShortGapMkv,
    // The impulses of ImpulseMov alone, 3 s, in Vorbis in Ogg, whose reader times a frame by the end of its
    // packet where the block size changes.
    VorbisOgg,
};

// The distance between two impulses of the impulse media, and the first impulse.
constexpr int kImpulseSpacing = 4800;
constexpr int kFirstImpulse = 100;
// The cut impulses: those of the impulse media and two more right after 0.48 s (sample 23040, where a
// trim from frame 12 at 25 fps starts), 5 and 300 samples after it.
constexpr int kImpulsesAfterCut[] = {23045, 23340};
// Where the sound of LpcmGapImpulseVob has its gap, and how long it is, in samples.
constexpr int kSoundGapAt = 144000;
constexpr int kSoundGap = 9600;

// A gap in the sound of a medium: its samples from the one at "at" on (counted from its first decoded sample)
// lie "length" samples later than the ones before them.
struct SoundGap {
    long at = 0;
    long length = 0;
};
// The samples that the gaps put before a decoded sample of their medium.
long gapSamplesBefore(long sample, const std::vector<SoundGap>& gaps);
// The gaps of AacGapsMp4, AacGapsMkv, Ac3GapsTs, PcmGapsMkv, OpusGapsWebm and VorbisGapsWebm: the packets of
// the sound that begin "at" samples or more after the stream's start in the medium copied were moved later by
// "length". Counted in the decoded samples of the copy, each gap lies less than 2100 samples after "at" (a
// codec frame, and the AAC priming that Matroska does not hide), more than 1400 samples from the impulses
// around it.
constexpr SoundGap kSoundGaps[] = {{26200, 9600}, {59800, 48000}};
// The gap of AacLongGapM4a: 1.5 s before the AAC packet that begins at sample 57344 and holds the impulse at
// sample 57700.
constexpr SoundGap kLongSoundGap = {56832, 72000};
// The gap of PcmShortGapMkv: 5 ms, a jump of a few of Matroska's milliseconds.
constexpr SoundGap kShortSoundGap = {26200, 240};
// The gaps of LpcmTwoGapsVob.
constexpr SoundGap kLpcmSoundGaps[] = {{48000, 9600}, {96000, 24096}};

// The file of that kind, made on its first use in this test program.
const std::string& testMedia(Media kind);

// Runs the ffmpeg tool (quiet, overwriting) with these arguments; throws with its messages when it fails.
void runFfmpeg(const std::vector<std::string>& args);
// The same, returning what the tool wrote on standard output.
std::string ffmpegOutput(const std::vector<std::string>& args);

} // namespace dmtest
