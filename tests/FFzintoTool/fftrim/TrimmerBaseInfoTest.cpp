/*
 * Runs "info" requests through the engine and checks the JSON it answers with. Each stream object
 * is checked in two ways: its values are flattened into one line of text, and its member names are
 * compared as an ordered list. A table of media covers the normal answers, and separate tests
 * cover stream metadata, the requested frame count and inputs that fail to open. Responses and
 * results are looked up by the position of the request in the run.
 */
#include "fftrim/TrimmerBase.h"

#include "support/EngineRun.h"
#include "support/FileContent.h"
#include "support/TempDir.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dmtest::Media;
using dmtest::numberOf;
using dmtest::textOf;
using Keys = std::vector<std::string>;

// The order counts, because keysOf lists members as they stand in the JSON and the vectors are
// compared element by element. A member added to the engine's answer, or moved in it, fails the
// test until this list follows.
const Keys kVideoKeys = {"Supported",
                         "Type",
                         "Index",
                         "Metadata",
                         "r_frame_rate",
                         "avg_frame_rate",
                         "nb_frames",
                         "duration",
                         "width",
                         "height",
                         "field_order",
                         "stream_aspect_ratio",
                         "codec_aspect_ratio",
                         "time_base",
                         "color_range",
                         "color_primaries",
                         "color_space",
                         "color_trc",
                         "chroma_location",
                         "profile",
                         "level",
                         "codec_id",
                         "codec_tag",
                         "Codec"};
const Keys kAudioKeys = {"Supported",
                         "Type",
                         "Index",
                         "Metadata",
                         "CalculatedDuration",
                         "duration",
                         "sample_rate",
                         "channels",
                         "bits_per_coded_sample",
                         "channel_layout",
                         "codec_id",
                         "codec_tag",
                         "Codec"};

// Walks cJSON's linked list of children, so the names come out in document order. The object must
// not be null, and its children must be named members: array elements carry no name to build a
// string from.
Keys keysOf(const cJSON* object) {
    Keys keys;
    for (const cJSON* item = object->child; item != nullptr; item = item->next) {
        keys.emplace_back(item->string);
    }
    return keys;
}

// Takes keys by value, so the shared constant lists stay intact while a case drops the members its
// medium lacks. The order of the remaining names is kept, and a name that is not in the list
// changes nothing.
Keys without(Keys keys, const Keys& left) {
    for (const std::string& key : left) {
        std::erase(keys, key);
    }
    return keys;
}

// Reads an object with "num" and "den" members and joins them: 25 and 1 give "25/1". The casts
// drop the decimals that std::to_string would print for a double.
std::string rational(const cJSON* object, const char* key) {
    const cJSON* value = cJSON_GetObjectItemCaseSensitive(object, key);
    return std::to_string(static_cast<int>(numberOf(value, "num"))) + "/" +
           std::to_string(static_cast<int>(numberOf(value, "den")));
}

std::string number(const cJSON* object, const char* key) {
    // JSON numbers are doubles; without the cast a duration of 51200 would read "51200.000000". A
    // fractional value would lose its fraction here.
    return std::to_string(static_cast<long long>(numberOf(object, key)));
}

// The values that tell one stream from another, in one line.
std::string summary(const cJSON* stream) {
    const std::string type = textOf(stream, "Type");
    // Stream types other than Video and Audio get only this prefix, the tag and the codec part, as
    // the "Data #2" line in the table shows.
    std::string text = type + " #" + number(stream, "Index") + " supported=" + number(stream, "Supported");
    if (type == "Video") {
        text += " " + number(stream, "width") + "x" + number(stream, "height") +
                " r=" + rational(stream, "r_frame_rate") + " avg=" + rational(stream, "avg_frame_rate") +
                " frames=" + number(stream, "nb_frames") + " duration=" + number(stream, "duration") + " " +
                textOf(stream, "field_order") + " tb=" + rational(stream, "time_base") +
                " profile=" + number(stream, "profile");
    } else if (type == "Audio") {
        text += " " + number(stream, "sample_rate") + "Hz " + number(stream, "channels") + "ch '" +
                textOf(stream, "channel_layout") + "' bits=" + number(stream, "bits_per_coded_sample") +
                " duration=" + number(stream, "duration");
    }
    text += " tag='" + textOf(stream, "codec_tag") + "'";
    const cJSON* codec = cJSON_GetObjectItemCaseSensitive(stream, "Codec");
    // An absent Codec member is told apart from an empty one: the first gives " no codec", the
    // second " codec=''". A Codec that is present must be a string, as valuestring is read
    // directly.
    return text + (codec != nullptr ? " codec='" + std::string(codec->valuestring) + "'" : " no codec");
}

// Expected answer for one medium. The entries of streams and keys at the same index describe the
// same stream, so both vectors need one entry per stream. A null metadataValue means that the tag
// only has to be non-empty, for text that is not pinned here.
struct InfoCase {
    Media media;
    const char* formatName;
    const char* metadataKey;
    const char* metadataValue;
    std::vector<std::string> streams;
    std::vector<Keys> keys;
};

} // namespace

TEST(TrimmerBaseInfo, ReportsTheFormatAndEveryStream) {
    // Durations count in each stream's own time base. The 100 frames of Gop12Mov at 25 fps last 4
    // s, which is 51200 ticks of 1/12800 for the video and 192000 samples at 48000 Hz for the
    // audio. In the MXF the video ticks are 1/25, so 25 frames give a duration of 25.
    const InfoCase cases[] = {
        {Media::Gop12Mov,
         "mov,mp4,m4a,3gp,3g2,mj2",
         "major_brand",
         "qt  ",
         {"Video #0 supported=1 320x240 r=25/1 avg=25/1 frames=100 duration=51200 Progressive tb=1/12800 "
          "profile=100 tag='avc1' codec='H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10'",
          "Audio #1 supported=1 48000Hz 2ch 'stereo' bits=16 duration=192000 tag='mp4a' codec='AAC (Advanced "
          "Audio "
          "Coding)'",
          "Data #2 supported=0 tag='tmcd' no codec"},
         {kVideoKeys, kAudioKeys, {"Supported", "Type", "Index", "Metadata", "codec_id", "codec_tag"}}},
        {Media::ProResMov,
         "mov,mp4,m4a,3gp,3g2,mj2",
         "major_brand",
         "qt  ",
         {"Video #0 supported=1 320x240 r=25/1 avg=25/1 frames=25 duration=12800 Progressive tb=1/12800 "
          "profile=0 "
          "tag='apco' codec='Apple ProRes (iCodec Pro)'",
          "Audio #1 supported=1 48000Hz 1ch 'mono' bits=16 duration=48000 tag='sowt' codec='PCM signed "
          "16-bit "
          "little-endian'"},
         {without(kVideoKeys, {"codec_aspect_ratio"}), without(kAudioKeys, {"CalculatedDuration"})}},
        {Media::DnxhdMxf,
         "mxf",
         "timecode",
         "00:00:00:00",
         {"Video #0 supported=1 320x240 r=25/1 avg=25/1 frames=25 duration=25 Progressive tb=1/25 profile=1 "
          "tag='' "
          "codec='VC3/DNxHD'",
          "Audio #1 supported=1 48000Hz 1ch '1 channels' bits=16 duration=48000 tag='' codec='PCM signed "
          "16-bit "
          "little-endian'"},
         {without(kVideoKeys, {"codec_aspect_ratio"}), without(kAudioKeys, {"CalculatedDuration"})}},
        {Media::Wav,
         "wav",
         "encoder",
         nullptr,
         {"Audio #0 supported=1 48000Hz 1ch '1 channels' bits=16 duration=144000 tag='\x01' codec='PCM "
          "signed "
          "16-bit little-endian'"},
         {without(kAudioKeys, {"CalculatedDuration"})}},
        {Media::Mp4,
         "mov,mp4,m4a,3gp,3g2,mj2",
         "major_brand",
         "isom",
         {"Video #0 supported=1 320x240 r=25/1 avg=25/1 frames=50 duration=25600 Progressive tb=1/12800 "
          "profile=100 tag='avc1' codec='H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10'",
          "Audio #1 supported=1 44100Hz 1ch 'mono' bits=16 duration=88200 tag='mp4a' codec='AAC (Advanced "
          "Audio "
          "Coding)'"},
         {kVideoKeys, kAudioKeys}},
    };
    for (const InfoCase& c : cases) {
        const std::string path = dmtest::testMedia(c.media);
        const dmtest::EngineRun run = dmtest::runEngine(dmtest::requestJson("info", "", path));
        const cJSON* response = run.response(0);
        // A fatal check, because keysOf dereferences the response on the next step.
        ASSERT_NE(response, nullptr) << path;
        EXPECT_EQ(keysOf(response),
                  (Keys{"Request", "Result", "FormatName", "FormatLongName", "Metadata", "Streams"}));
        // An empty Result array is how a request without any reported error looks.
        EXPECT_EQ(cJSON_GetArraySize(run.result(0)), 0) << path;
        EXPECT_EQ(textOf(response, "FormatName"), c.formatName);
        const cJSON* metadata = cJSON_GetObjectItemCaseSensitive(response, "Metadata");
        if (c.metadataValue != nullptr) {
            EXPECT_EQ(textOf(metadata, c.metadataKey), c.metadataValue) << path;
        } else {
            EXPECT_NE(textOf(metadata, c.metadataKey), "") << path;
        }
        const cJSON* streams = cJSON_GetObjectItemCaseSensitive(response, "Streams");
        // Fatal, because the loop indexes the expected vectors with the actual stream count. cJSON
        // counts a missing array as 0 elements, so an answer without Streams stops here as well.
        ASSERT_EQ(cJSON_GetArraySize(streams), static_cast<int>(c.streams.size())) << path;
        for (int i = 0; i < cJSON_GetArraySize(streams); ++i) {
            const cJSON* stream = cJSON_GetArrayItem(streams, i);
            EXPECT_EQ(summary(stream), c.streams[i]);
            EXPECT_EQ(keysOf(stream), c.keys[i]) << c.streams[i];
        }
    }
}

TEST(TrimmerBaseInfo, TimecodeTrackAndStreamMetadata) {
    const dmtest::EngineRun run = dmtest::runEngine(
        "{\"action\": \"info\", \"InputFile\": " + dmtest::jsonText(dmtest::testMedia(Media::Gop12Mov)) +
        "}");
    const cJSON* streams = cJSON_GetObjectItemCaseSensitive(run.response(0), "Streams");
    // Fetches the Metadata object of the stream at that position in the Streams array.
    const auto metadata = [&](int index) {
        return cJSON_GetObjectItemCaseSensitive(cJSON_GetArrayItem(streams, index), "Metadata");
    };
    // The same start timecode is expected on the video stream and on the separate timecode track,
    // stream 2, whose codec tag is tmcd.
    EXPECT_EQ(textOf(metadata(0), "timecode"), "01:00:00:00");
    EXPECT_EQ(textOf(metadata(2), "timecode"), "01:00:00:00");
    EXPECT_EQ(textOf(metadata(2), "handler_name"), "TimeCodeHandler");
}

TEST(TrimmerBaseInfo, FrameCountByReadingWhenAsked) {
    // The extra request member asks for the frame count of the main stream. The expected 50 equals
    // the count the plain info request reports for this medium in the table above.
    const dmtest::EngineRun run = dmtest::runEngine(
        dmtest::requestJson("info", "", dmtest::testMedia(Media::Mp4), "\"EnsureMainStreamFrameNumber\": 1"));
    const cJSON* video = cJSON_GetArrayItem(cJSON_GetObjectItemCaseSensitive(run.response(0), "Streams"), 0);
    EXPECT_EQ(numberOf(video, "nb_frames"), 50);
    // The duplicate and discarded-frame members are expected to be left out of the answer
    // altogether for this medium, not set to zero.
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(video, "contains_dts_duplicate"), nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(video, "contains_discarded_frames"), nullptr);
}

// One run carries three requests that fail for different reasons: no InputFile member, a path that
// does not exist, and an existing file whose content is plain text. Each error must land in the
// result of its own request, so a failure does not keep the later requests from being answered.
TEST(TrimmerBaseInfo, InputsThatCannotBeOpened) {
    const dmtest::TempDir dir;
    dmtest::writeFile(dir.file("notes.mov"), "not a medium");
    const std::string missing = dir.file("missing.mov");
    const dmtest::EngineRun run = dmtest::runEngine(
        "{\"action\": \"info\"}, {\"action\": \"info\", \"InputFile\": " + dmtest::jsonText(missing) +
        "}, {\"action\": \"info\", \"InputFile\": " + dmtest::jsonText(dir.file("notes.mov")) + "}");
    // The run as a whole still ends with code 0; failures are reported only through the Error
    // entries of each result.
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(dmtest::memberTexts(run.result(0), "Error"),
              std::vector<std::string>{"Input file is not set."});
    EXPECT_EQ(dmtest::memberTexts(run.result(1), "Error"),
              std::vector<std::string>{"avformat_open_input() on input file " + missing +
                                       ". AvError: No such file or directory"});
    // The .mov extension does not help: the file opens, but FFmpeg finds no medium in its content,
    // hence a different AvError text from the missing file.
    EXPECT_EQ(dmtest::memberTexts(run.result(2), "Error"),
              std::vector<std::string>{"avformat_open_input() on input file " + dir.file("notes.mov") +
                                       ". AvError: Invalid data found when processing input"});
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(run.response(1), "Streams"), nullptr);
}
