#include "fftrim/TrimmerBase.h"

#include "fftrim/TrimmerCallbacks.h"
#include "fftrim/fftrim.h"

#include "support/DecodedMedia.h"
#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/MediaProbe.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"
#include "support/WaveFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using dmtest::Media;
using Texts = std::vector<std::string>;

// A trim of a copy of the medium into output.
std::string renderRequest(bool frameMode, const std::string& input, const std::string& output,
                          const std::string& range, int mainStream = 0) {
    return dmtest::requestJson("trim", frameMode ? "frame" : "sample", input,
                               "\"OutputFile\": " + dmtest::jsonText(output) +
                                   ", \"MainStreamIndex\": " + std::to_string(mainStream) + ", " + range);
}

// Installs the progress callback of a render for one request, as the engine run does, and removes it.
class RenderWatch {
public:
    // duringRead runs once, when the render has written a packet of the main stream past its first.
    explicit RenderWatch(std::function<void()> duringRead) : m_pending(std::move(duringRead)) {
        Trimmer::OnProgress = [this](int phase, float fraction) {
            if (phase == 1 && fraction > 0 && m_pending) {
                std::exchange(m_pending, nullptr)();
            }
        };
    }
    ~RenderWatch() { Trimmer::OnProgress = nullptr; }
    RenderWatch(const RenderWatch&) = delete;
    RenderWatch& operator=(const RenderWatch&) = delete;

    bool ran() const { return !m_pending; }

private:
    std::function<void()> m_pending;
};

// The errors of one request run as the engine runs it.
Texts requestErrors(const std::string& request) {
    const dmtest::JsonDocument responses(cJSON_CreateArray());
    processFile(cJSON_Parse(request.c_str()), responses.get());
    return dmtest::memberTexts(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetArrayItem(responses.get(), 0), "Result"), "Error");
}

void cutFile(const std::string& path, off_t size) {
    ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
}

void touchFile(const std::string& path) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Cut at a whole sample of the 16-bit WAV, so that what remains decodes cleanly.
std::string halfOf(const std::string& content) {
    return content.substr(0, content.size() / 4 * 2);
}

// The hashes of the medium's pictures in display order, decoded by FFmpeg's libraries.
Texts pictureHashes(const std::string& path) {
    Texts hashes;
    for (const dmtest::TimedPicture& picture : dmtest::timedPictures(path)) {
        hashes.push_back(picture.hash);
    }
    return hashes;
}

// The hashes of count pictures of the medium from the first one on.
Texts picturesFrom(const std::string& path, size_t first, int64_t count) {
    const Texts all = pictureHashes(path);
    const size_t begin = std::min(first, all.size());
    const size_t end = std::min(all.size(), begin + static_cast<size_t>(count));
    return Texts(all.begin() + static_cast<long>(begin), all.begin() + static_cast<long>(end));
}

// The layer of the first MPEG audio frame of the medium's audio, 0 when it opens with no frame header.
int firstMpegAudioLayer(const std::string& path) {
    const std::string frames =
        dmtest::ffmpegOutput({"-i", path, "-map", "0:a", "-c", "copy", "-f", "mp2", "-"});
    if (frames.size() < 2 || static_cast<uint8_t>(frames[0]) != 0xFF) {
        return 0;
    }
    return 4 - (static_cast<uint8_t>(frames[1]) >> 1 & 3);
}

} // namespace

// Muxers that write playlists with segments or numbered images write beside the output file (a medium
// under a segment's name would be overwritten) or leave a cut file under its name: they are refused
// before anything is written.
TEST(TrimmerBaseRender, OutputFormatsThatWriteFilesOfTheirOwnAreRefused) {
    const struct {
        const char* output;
        const char* format;
        bool frameMode;
        // A medium under a name the muxer would write.
        const char* neighbour;
    } cases[] = {
        {"out.m3u8", "hls", true, "out0.ts"},   {"out.mpd", "dash", true, "chunk-stream0-00001.m4s"},
        {"out.jpg", "image2", true, "out.png"}, {"out.png", "image2", true, "out.jpg"},
        {"out.m3u8", "hls", false, "out0.ts"},  {"out.mpd", "dash", false, "init-stream0.m4s"},
    };
    const std::string& video = dmtest::testMedia(Media::Gop12Mov);
    const std::string& audio = dmtest::testMedia(Media::Wav);
    const std::string videoBytes = dmtest::readFile(video);
    const std::string audioBytes = dmtest::readFile(audio);
    for (const auto& c : cases) {
        const dmtest::TempDir dir;
        dmtest::writeFile(dir.file(c.neighbour), audioBytes);
        const std::string output = dir.file(c.output);
        const std::string request =
            c.frameMode ? renderRequest(true, video, output, "\"trim_in_v\": 12, \"trim_out_v\": 60")
                        : renderRequest(false, audio, output, "\"StartTime\": 1, \"EndTime\": 2");
        const dmtest::EngineRun run = dmtest::runEngine(request);

        EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"),
                  Texts{"Output file " + output + ": the " + c.format +
                        " format writes files of its own, not the one output file."})
            << c.output;
        EXPECT_EQ(dmtest::folderTree(dir.path()),
                  (std::map<std::string, std::string>{{c.neighbour, audioBytes}}))
            << c.output;
    }
    EXPECT_EQ(dmtest::readFile(video), videoBytes);
    EXPECT_EQ(dmtest::readFile(audio), audioBytes);
}

// A stream whose codec the output's format has no place for fails the request naming the stream, its codec
// and the format, not with FFmpeg's bare refusal of the header, and leaves no output.
TEST(TrimmerBaseRender, AStreamTheOutputFormatCannotHoldIsNamed) {
    const struct {
        const char* label;
        bool frameMode;
        Media media;
        const char* range;
        int mainStream;
        const char* output;
        const char* error;
    } cases[] = {
        {"ProRes video into MP4", true, Media::ProResMov, "\"trim_in_v\": 0, \"trim_out_v\": 10", 0,
         "out.mp4", "the mp4 format cannot hold stream 0 (prores)."},
        {"PCM from WAV into MP4", false, Media::Wav, "\"StartTime\": 1, \"EndTime\": 2", 0, "out.mp4",
         "the mp4 format cannot hold stream 0 (pcm_s16le)."},
        {"PCM from MOV into M4A", false, Media::ProResMov, "\"StartTime\": 0.2, \"EndTime\": 0.6", 1,
         "out.m4a", "the ipod format cannot hold stream 1 (pcm_s16le)."},
    };
    for (const auto& c : cases) {
        const dmtest::TempDir dir;
        const std::string output = dir.file(c.output);
        EXPECT_EQ(requestErrors(
                      renderRequest(c.frameMode, dmtest::testMedia(c.media), output, c.range, c.mainStream)),
                  Texts{"Output file " + output + ": " + c.error})
            << c.label;
        EXPECT_EQ(dmtest::folderEntries(dir.path()), std::vector<std::string>{}) << c.label;
    }
}

// FFmpeg's MP4 reader names any MPEG audio MP3: MP2 trimmed into MP4 is still MP2 to the engine, which
// describes it so and trims it again as MP2, not re-encoded as Layer III.
TEST(TrimmerBaseRender, Mp2InMp4IsTrimmedAgainAsMp2) {
    const dmtest::TempDir dir;
    const std::string first = dir.file("first.mp4");
    ASSERT_EQ(requestErrors(renderRequest(true, dmtest::testMedia(Media::Mp2Mov), first,
                                          "\"trim_in_v\": 12, \"trim_out_v\": 40")),
              Texts{});
    ASSERT_EQ(firstMpegAudioLayer(first), 2);
    for (const char* extension : {"mp4", "mov"}) {
        const std::string again = dir.file(std::string("again.") + extension);
        EXPECT_EQ(requestErrors(renderRequest(true, first, again, "\"trim_in_v\": 12, \"trim_out_v\": 20")),
                  Texts{})
            << extension;
        EXPECT_EQ(firstMpegAudioLayer(again), 2) << extension;
    }
    EXPECT_EQ(dmtest::probeMedia(dir.file("again.mov")).streams.at(1).codec, "mp2");

    const dmtest::EngineRun info = dmtest::runEngine(dmtest::requestJson("info", "", first));
    const cJSON* audio = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(info.response(0), "Streams"), 1);
    EXPECT_EQ(dmtest::textOf(audio, "Type"), "Audio");
    EXPECT_EQ(dmtest::numberOf(audio, "codec_id"), AV_CODEC_ID_MP2);
}

// The trim never reports success for less than it was asked: an input cut or changed while it is read,
// or one that holds less than its header declares, fails the request and leaves no output. An intact input
// whose end comes before the trim's end is trimmed to its end, as a caller that adds handles to a used
// range expects. A frame the file's end cut short is never written: a trim that needs it fails, a trim
// without an end ends before it. A frame trim of a cut MP4 whose frames ran past the cut ended where the
// input did, its last frame damaged, and reported success.
TEST(TrimmerBaseRender, AShortInputFailsUnlessItIsIntact) {
    const dmtest::TempDir media;
    const std::string wav = dmtest::readFile(dmtest::testMedia(Media::Wav));
    const std::string bw64 = dmtest::waveFile(dmtest::riffChunks(wav), "BW64");
    const std::string proRes = dmtest::readFile(dmtest::testMedia(Media::ProResMov));
    // The movie header first, so that a cut copy still opens.
    dmtest::runFfmpeg({"-i", dmtest::testMedia(Media::Gop12Mov), "-map", "0", "-c", "copy", "-movflags",
                       "+faststart", media.file("gop12.mov")});
    const std::string mov = dmtest::readFile(media.file("gop12.mov"));
    const std::string mp3 = dmtest::readFile(dmtest::testMedia(Media::ImpulseMp3));
    // Ogg counts an Opus stream's length with the encoder's delay before its start.
    dmtest::runFfmpeg({"-i", dmtest::testMedia(Media::Wav), "-c:a", "libopus", media.file("tone.opus")});
    const std::string opus = dmtest::readFile(media.file("tone.opus"));
    // H.264 with B-frames and AAC, 50 frames in GOPs of 12, and its pictures alone, the movie header first.
    dmtest::runFfmpeg({"-i", dmtest::testMedia(Media::Mp4), "-map", "0", "-c", "copy", "-movflags",
                       "+faststart", media.file("clip.mp4"), "-map", "0:v", "-c", "copy", "-movflags",
                       "+faststart", media.file("pictures.mp4")});
    const std::string mp4 = dmtest::readFile(media.file("clip.mp4"));
    // Cut at 70%, inside a picture of the GOP from frame 36: the GOPs before it and their sound are whole.
    const std::string mp4CutInsideAPicture = mp4.substr(0, mp4.size() * 7 / 10);
    const std::string pictures = dmtest::readFile(media.file("pictures.mp4"));
    const std::string picturesCutInsideTheLast = pictures.substr(0, pictures.size() - 10);
    // 25 fps in a time base of 1/12800: frame n has PTS 512 n; the 100 frames end at 51200.
    const std::string gopBounds = "\"StartMainStreamGopMinPts\": 6144, \"EndMainStreamGopMaxPts\": 43008";
    const std::string gopBoundsPastTheEnd =
        "\"StartMainStreamGopMinPts\": 6144, \"EndMainStreamGopMaxPts\": 60000";
    const std::string frames = "\"trim_in_v\": 10, \"trim_out_v\": 90";
    // From the GOP of frame 12 on: to frame 24, before the cut; to frame 48, past it; past the MP4's 50
    // frames; to its end.
    const std::string framesBeforeTheCut = "\"trim_in_v\": 14, \"trim_out_v\": 20";
    const std::string framesPastTheCut = "\"trim_in_v\": 14, \"trim_out_v\": 45";
    const std::string framesPastTheEnd = "\"trim_in_v\": 14, \"trim_out_v\": 60";
    const std::string framesToTheEnd = "\"trim_in_v\": 14";
    const std::string toTheEnd = "\"StartTime\": 1, \"EndTime\": 3";
    // 144001 samples at 48 kHz: one past the 3 s of the WAV.
    const std::string oneSamplePastTheEnd = "\"StartTime\": 1, \"EndTime\": 3.00002083";
    // The 3 s of 16-bit mono follow the header; cut inside a sample, and inside the last packet between two.
    const size_t waveData = wav.size() - 2 * 144000;
    const std::string wavCutInsideASample = wav.substr(0, waveData + 2 * 100000 + 1);
    const std::string wavCutInsideItsLastPacket = wav.substr(0, wav.size() - 2 * 300);
    // PCM in MOV, the movie header first, cut inside the last sound packet's last sample but one.
    dmtest::runFfmpeg({"-i", dmtest::testMedia(Media::ProResMov), "-map", "0", "-c", "copy", "-movflags",
                       "+faststart", media.file("prores.mov")});
    const dmtest::PacketProbe lastSound = dmtest::packetsOf(media.file("prores.mov"), 1).back();
    const std::string proResCutInsideASample =
        dmtest::readFile(media.file("prores.mov")).substr(0, lastSound.position + lastSound.size - 3);
    const std::string aSecondPastTheEnd = "\"StartTime\": 1, \"EndTime\": 4";
    const std::string asked = "\"StartTime\": 0.5, \"EndTime\": 2.9";
    const char* const changed = " changed while it was read.";
    const char* const ended = " ended before the end of the trim.";
    struct Case {
        const char* label;
        bool frameMode;
        const char* input;
        // The input as the run begins, and what becomes of it while the render reads it.
        std::string content;
        std::function<void(const std::string&)> duringRead;
        std::string range;
        // The end of the error after the input's name; empty for a trim that succeeds.
        const char* error;
        // A trim that succeeds: the samples of its audio (sample mode) or the packets of its video (frame
        // mode).
        int64_t kept;
        int mainStream;
        // The output's name when not "out.mov" (frame mode) or "out.wav".
        const char* output = nullptr;
        // A frame trim that succeeds holds pictures of this intact medium: "kept" of them from this one on.
        std::string whole = {};
        size_t firstPicture = 0;
    };
    const Case cases[] = {
        {"WAV cut while read", false, "in.wav", wav, [](const std::string& p) { cutFile(p, 142000); }, asked,
         changed, 0, 0},
        {"WAV touched while read", false, "in.wav", wav, touchFile, asked, changed, 0, 0},
        {"WAV touched while read, trimmed past its end", false, "in.wav", wav, touchFile, aSecondPastTheEnd,
         changed, 0, 0},
        {"WAV shorter than the trim", false, "in.wav", halfOf(wav), nullptr, asked, ended, 0, 0},
        {"WAV shorter than its header, trimmed past its end", false, "in.wav", halfOf(wav), nullptr,
         aSecondPastTheEnd, ended, 0, 0},
        {"WAV trimmed to its very end", false, "in.wav", wav, nullptr, toTheEnd, "", 2 * 48000, 0},
        // FFmpeg's PCM decoder refuses a packet that ends inside a sample: the whole ones are kept.
        {"WAV cut inside a sample, samples to its end", false, "in.wav", wavCutInsideASample, nullptr,
         "\"trim_in_a\": 48000", "", 100000 - 48000, 0},
        {"WAV cut inside a sample, trimmed past the cut", false, "in.wav", wavCutInsideASample, nullptr,
         asked, ended, 0, 0},
        {"WAV cut inside its last packet, from 1 s without an end", false, "in.wav",
         wavCutInsideItsLastPacket, nullptr, "\"StartTime\": 1", "", 2 * 48000 - 300, 0},
        {"PCM in MOV cut inside a sample, samples to its end", false, "in.mov", proResCutInsideASample,
         nullptr, "\"trim_in_a\": 12000", "", 48000 - 2 - 12000, 1},
        {"WAV trimmed one sample past its end", false, "in.wav", wav, nullptr, oneSamplePastTheEnd, "",
         2 * 48000, 0},
        {"WAV trimmed a second past its end", false, "in.wav", wav, nullptr, aSecondPastTheEnd, "", 2 * 48000,
         0},
        {"BW64 trimmed past its end", false, "in.wav", bw64, nullptr, aSecondPastTheEnd, "", 2 * 48000, 0},
        {"PCM in MOV trimmed past its end", false, "in.mov", proRes, nullptr,
         "\"StartTime\": 0.5, \"EndTime\": 1.5", "", 24000, 1},
        {"Opus in Ogg trimmed past its end", false, "in.opus", opus, nullptr, aSecondPastTheEnd, "",
         2 * 48000, 0, "out.opus"},
        // Its last frame is still timed whole: the bytes its Info tag declares tell the cut.
        {"MP3 cut inside its last frame, trimmed past its end", false, "in.mp3",
         mp3.substr(0, mp3.size() - 100), nullptr, aSecondPastTheEnd, ended, 0, 0},
        {"MOV cut while read", true, "in.mov", mov,
         [&mov](const std::string& p) { cutFile(p, static_cast<off_t>(mov.size() / 2)); }, frames, changed, 0,
         0},
        {"MOV touched while read", true, "in.mov", mov, touchFile, frames, changed, 0, 0},
        {"MOV shorter than the GOP bounds of the whole file", true, "in.mov", halfOf(mov), nullptr, gopBounds,
         ended, 0, 0},
        {"MOV shorter than its header, GOP bounds past its end", true, "in.mov", halfOf(mov), nullptr,
         gopBoundsPastTheEnd, ended, 0, 0},
        {"MOV with GOP bounds past its end", true, "in.mov", mov, nullptr, gopBoundsPastTheEnd, "", 100 - 12,
         0, nullptr, media.file("gop12.mov"), 12},
        {"MP4 cut inside a picture, frames past the cut", true, "in.mp4", mp4CutInsideAPicture, nullptr,
         framesPastTheCut, ended, 0, 0, "out.mp4"},
        {"MP4 cut inside a picture, frames before the cut", true, "in.mp4", mp4CutInsideAPicture, nullptr,
         framesBeforeTheCut, "", 13, 0, "out.mp4", media.file("clip.mp4"), 12},
        {"MP4 cut inside its last picture, frames past its end", true, "in.mp4", picturesCutInsideTheLast,
         nullptr, framesPastTheEnd, ended, 0, 0, "out.mp4"},
        {"MP4 cut inside its last picture, frames to its end", true, "in.mp4", picturesCutInsideTheLast,
         nullptr, framesToTheEnd, "", 49 - 12, 0, "out.mp4", media.file("pictures.mp4"), 12},
        {"MP4 with frames past its end", true, "in.mp4", mp4, nullptr, framesPastTheEnd, "", 50 - 12, 0,
         "out.mp4", media.file("clip.mp4"), 12},
    };
    for (const Case& c : cases) {
        const dmtest::TempDir dir;
        const std::string input = dir.file(c.input);
        const char* name = c.frameMode ? "out.mov" : "out.wav";
        const std::string output = dir.file(c.output != nullptr ? c.output : name);
        dmtest::writeFile(input, c.content);
        const RenderWatch watch([&] {
            if (c.duringRead) {
                c.duringRead(input);
            }
        });
        const Texts errors = requestErrors(renderRequest(c.frameMode, input, output, c.range, c.mainStream));

        EXPECT_TRUE(watch.ran()) << c.label;
        const std::string inputAfter = dmtest::readFile(input);
        EXPECT_EQ(inputAfter, c.content.substr(0, inputAfter.size())) << c.label;
        if (*c.error == '\0') {
            EXPECT_EQ(errors, Texts{}) << c.label;
            if (!errors.empty()) {
                continue;
            }
            const dmtest::StreamProbe kept = dmtest::probeMedia(output).streams.at(0);
            EXPECT_EQ(c.frameMode ? kept.packets : kept.samples, c.kept) << c.label;
            if (c.frameMode) {
                // A packet cut short decodes to no picture, or to another one.
                EXPECT_EQ(pictureHashes(output), picturesFrom(c.whole, c.firstPicture, c.kept)) << c.label;
            }
            continue;
        }
        EXPECT_EQ(errors, Texts{"Input file " + input + c.error}) << c.label;
        EXPECT_EQ(dmtest::folderEntries(dir.path()), Texts{c.input}) << c.label;
    }
}

namespace {

// How many pictures of the cut medium, from the first one on, it holds whole and shows without a missing one
// before them: decoded, in the intact medium's order, before the first packet it does not hold whole (a
// B-frame decoded later may build on any picture before), and shown before every picture decoded after them.
size_t heldFrom(const std::string& cut, const std::string& whole, size_t first) {
    const std::vector<dmtest::PacketProbe> intact = dmtest::packetsOf(whole, 0);
    const std::vector<dmtest::PacketProbe> read = dmtest::packetsOf(cut, 0);
    size_t held = 0;
    while (held < read.size() && held < intact.size() && read[held].pts == intact[held].pts &&
           read[held].size == intact[held].size) {
        ++held;
    }
    const auto shownBy = [&intact](size_t count) {
        int64_t last = INT64_MIN;
        for (size_t i = 0; i < count; ++i) {
            last = std::max(last, intact[i].pts);
        }
        return last;
    };
    const auto shownAfter = [&intact](size_t count) {
        int64_t next = INT64_MAX;
        for (size_t i = count; i < intact.size(); ++i) {
            next = std::min(next, intact[i].pts);
        }
        return next;
    };
    while (held > 0 && shownBy(held) > shownAfter(held)) {
        --held;
    }
    std::vector<int64_t> shown;
    for (const dmtest::PacketProbe& packet : intact) {
        shown.push_back(packet.pts);
    }
    std::sort(shown.begin(), shown.end());
    const auto last = std::find(shown.begin(), shown.end(), shownBy(held));
    const auto count = static_cast<size_t>(last - shown.begin()) + 1;
    return held == 0 || count <= first ? 0 : count - first;
}

// The end of the key packet whose picture has that PTS: a cut there holds that picture and all decoded
// before.
off_t afterKeyPacket(const std::string& path, int64_t pts) {
    for (const dmtest::PacketProbe& packet : dmtest::packetsOf(path, 0)) {
        if (packet.key && packet.pts == pts) {
            return static_cast<off_t>(packet.position + packet.size);
        }
    }
    ADD_FAILURE() << "no key packet at " << pts << " in " << path;
    return 0;
}

} // namespace

// A frame trim writes only pictures the input holds whole, shown without a missing one before them. A phone's
// clip whose pictures start after its sound (an empty edit before them, the last one shortened to end with
// the sound) is intact and trims to its last frame. A cut medium that holds the frames asked for trims, up to
// its last whole picture where its GOP runs past the cut; one that does not, fails. Trimmed to its end, a cut
// MP4 with B-frames missed pictures shown before the last one written, and a cut MPEG-TS, whose reader does
// not tell a packet cut short, wrote its damaged last picture. A cut MXF has lost the index that times its
// pictures: the frame trim fails instead of starting at frame 0.
TEST(TrimmerBaseRender, ACutInputIsTrimmedToThePicturesItHoldsWhole) {
    const dmtest::TempDir media;
    const std::string gop12 = dmtest::testMedia(Media::Gop12Mov);
    const auto soundFirst = [&](const char* offset, const char* name) {
        dmtest::runFfmpeg({"-itsoffset", offset, "-i", gop12, "-i", gop12, "-map", "0:v", "-map", "1:a", "-c",
                           "copy", media.file(name)});
        return media.file(name);
    };
    const std::string phoneMp4 = soundFirst("0.0174", "phone.mp4");
    const std::string phoneMov = soundFirst("0.01", "phone.mov");
    const std::string phoneLate = soundFirst("0.033", "late.mp4");
    // H.264 with B-frames and AAC, 50 frames in GOPs of 12, the movie header first; frame n has PTS 512 n.
    dmtest::runFfmpeg({"-i", dmtest::testMedia(Media::Mp4), "-map", "0", "-c", "copy", "-movflags",
                       "+faststart", media.file("clip.mp4")});
    const std::string mp4 = dmtest::readFile(media.file("clip.mp4"));
    const std::string mp4ToKey36 = mp4.substr(0, afterKeyPacket(media.file("clip.mp4"), 36 * 512));
    // Cut inside its last sound packet, which follows its last picture.
    const dmtest::PacketProbe lastSound = dmtest::packetsOf(media.file("clip.mp4"), 1).back();
    ASSERT_GT(lastSound.position, dmtest::packetsOf(media.file("clip.mp4"), 0).back().position);
    const std::string mp4CutInsideItsLastSound = mp4.substr(0, lastSound.position + lastSound.size - 10);
    const std::string m2ts = dmtest::readFile(dmtest::testMedia(Media::BFramesM2ts));
    const std::string ac3Ts = dmtest::readFile(dmtest::testMedia(Media::Ac3ImpulseTs));
    dmtest::runFfmpeg(
        {"-i", dmtest::testMedia(Media::LongGopMpeg2Mxf), "-map", "0", "-c", "copy", media.file("long.mxf")});
    const std::string mxf = dmtest::readFile(media.file("long.mxf"));
    const auto cut = [](const std::string& content, double share) {
        return content.substr(0, static_cast<size_t>(static_cast<double>(content.size()) * share));
    };
    struct Case {
        const char* label;
        const char* input;
        // The medium as the trim finds it, and the intact one.
        std::string content;
        std::string whole;
        std::string range;
        // The end of the error after the input's name; empty for a trim that succeeds.
        const char* error;
        // A trim that succeeds: its pictures are the intact medium's from this one on, as many as given, or
        // (0) as many as the cut medium holds whole from there.
        size_t firstPicture = 0;
        size_t pictures = 0;
    };
    const std::string ended = " ended before the end of the trim.";
    const std::string mxfUntimed =
        " gives a key frame of the main stream 0 no time: its frames cannot be placed.";
    const Case cases[] = {
        {"phone MP4, frames to its last", "in.mp4", dmtest::readFile(phoneMp4), phoneMp4,
         "\"trim_in_v\": 90, \"trim_out_v\": 99", "", 84, 16},
        {"phone MOV, frames into its last GOP", "in.mov", dmtest::readFile(phoneMov), phoneMov,
         "\"trim_in_v\": 40, \"trim_out_v\": 97", "", 36, 64},
        {"pictures a frame after the sound, frames to the last", "in.mp4", dmtest::readFile(phoneLate),
         phoneLate, "\"trim_in_v\": 50, \"trim_out_v\": 99", "", 48, 52},
        {"MP4 cut after the key picture of GOP 36, frames 24 to 28", "in.mp4", mp4ToKey36,
         media.file("clip.mp4"), "\"trim_in_v\": 24, \"trim_out_v\": 28", "", 24, 13},
        {"MP4 cut after the key picture of GOP 36, frames 12 to 45", "in.mp4", mp4ToKey36,
         media.file("clip.mp4"), "\"trim_in_v\": 12, \"trim_out_v\": 45", ended.c_str()},
        {"MP4 cut at 62%, to its end", "in.mp4", cut(mp4, 0.62), media.file("clip.mp4"), "\"trim_in_v\": 12",
         "", 12},
        {"MP4 cut at 66%, to its end", "in.mp4", cut(mp4, 0.66), media.file("clip.mp4"), "\"trim_in_v\": 12",
         "", 12},
        {"MP4 cut inside its last sound packet, frames to its last picture", "in.mp4",
         mp4CutInsideItsLastSound, media.file("clip.mp4"), "\"trim_in_v\": 14, \"trim_out_v\": 49",
         ended.c_str()},
        {"M2TS cut at 43%, to its end", "in.m2ts", cut(m2ts, 0.43), dmtest::testMedia(Media::BFramesM2ts),
         "\"trim_in_v\": 12", "", 12},
        {"M2TS cut at 71%, to its end", "in.m2ts", cut(m2ts, 0.71), dmtest::testMedia(Media::BFramesM2ts),
         "\"trim_in_v\": 12", "", 12},
        {"MPEG-TS with AC-3 cut at 62%, to its end", "in.ts", cut(ac3Ts, 0.62),
         dmtest::testMedia(Media::Ac3ImpulseTs), "\"trim_in_v\": 12", "", 12},
        {"MXF cut at half", "in.mxf", cut(mxf, 0.5), media.file("long.mxf"),
         "\"trim_in_v\": 12, \"trim_out_v\": 20", mxfUntimed.c_str()},
    };
    for (const Case& c : cases) {
        const dmtest::TempDir dir;
        const std::string input = dir.file(c.input);
        const std::string output = dir.file(std::string("out") + strrchr(c.input, '.'));
        dmtest::writeFile(input, c.content);
        const Texts errors = requestErrors(renderRequest(true, input, output, c.range));
        if (*c.error != '\0') {
            EXPECT_EQ(errors, Texts{"Input file " + input + c.error}) << c.label;
            EXPECT_EQ(dmtest::folderEntries(dir.path()), Texts{c.input}) << c.label;
            continue;
        }
        EXPECT_EQ(errors, Texts{}) << c.label;
        if (!errors.empty()) {
            continue;
        }
        const size_t count = c.pictures != 0 ? c.pictures : heldFrom(input, c.whole, c.firstPicture);
        EXPECT_GT(count, 0u) << c.label;
        EXPECT_EQ(pictureHashes(output), picturesFrom(c.whole, c.firstPicture, static_cast<int64_t>(count)))
            << c.label;
    }
}

// A broadcast capture that lost a 188-byte packet of a picture inside the trim is no cut file: it trims, the
// damaged picture copied as it is, as the intact capture does.
TEST(TrimmerBaseRender, AnMpegTsThatLostAPacketInsideTheTrimTrims) {
    const dmtest::TempDir dir;
    const std::string intact = dmtest::testMedia(Media::Gop12Ts);
    std::vector<int64_t> keys;
    for (const dmtest::PacketProbe& packet : dmtest::packetsOf(intact, 0)) {
        if (packet.key) {
            keys.push_back(packet.position);
        }
    }
    ASSERT_GT(keys.size(), 3u);
    // The fourth packet of the GOP from frame 36's key picture.
    std::string damaged = dmtest::readFile(intact);
    damaged.erase(static_cast<size_t>(keys[3]) + 3 * 188, 188);
    dmtest::writeFile(dir.file("lost.ts"), damaged);
    const std::string range = "\"trim_in_v\": 12, \"trim_out_v\": 60";
    EXPECT_EQ(requestErrors(renderRequest(true, intact, dir.file("intact.ts"), range)), Texts{});
    EXPECT_EQ(requestErrors(renderRequest(true, dir.file("lost.ts"), dir.file("out.ts"), range)), Texts{});
    EXPECT_EQ(pictureHashes(dir.file("out.ts")).size(), pictureHashes(dir.file("intact.ts")).size());
}
