/*
 * Streams media and stream elements into a project and checks field parsing, links between records
 * and the table of rows. Most tests build their XML with element, read it through readMedia and
 * look the records up by id. A media refers to its streams weakly, and a stream record may exist
 * as a placeholder before, or without, its own element. Later elements with the same id update the
 * existing record rather than add another.
 */
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"

#include "PrProjXML/XML_Parsing/AudioStreamXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/VideoStreamXMLInfos.h"
#include "qvCommon/Source/PrProjXML/XML_Parsing/XMLSnippet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using dmtest::element;
using dmtest::recordOf;
using testing::ElementsAre;

namespace {

std::shared_ptr<ProjectInfosXML> readMedia(const std::string& xml) {
    return dmtest::readWith({prprojXML::addAllMediaInfosToList}, xml);
}

// Media records are keyed by the value of ObjectUID, whereas the stream records are keyed by
// ObjectID.
std::shared_ptr<MediaXMLInfos> mediaOf(const std::shared_ptr<ProjectInfosXML>& project, const char* id) {
    return recordOf<MediaXMLInfos>(project->mediasInfos, id);
}

// One row of a table test: the input line, a getter and the expected value. The getter returns
// text so that string, integer and boolean fields fit one table, and it is a plain function
// pointer, so the lambdas assigned to it must not capture anything.
template <typename Record>
struct FieldCase {
    const char* line;
    std::string (*field)(const Record&);
    std::string expected;
};

TEST(MediaInfos, MediaFieldsFromOneLineEach) {
    using Case = FieldCase<MediaXMLInfos>;
    const auto title = [](const MediaXMLInfos& m) { return m.title.Str(); };
    const auto filePath = [](const MediaXMLInfos& m) { return m.filePath.Str(); };
    const auto rate = [](const MediaXMLInfos& m) { return std::to_string(m.conformedAudioRate); };
    const auto proxy = [](const MediaXMLInfos& m) { return std::string(m.isProxy ? "true" : "false"); };
    // A title without its closing tag on the same line is not read. A file path in JSON form
    // yields the mFilePath value, but if that key is missing or empty the whole text is kept. The
    // rate accepts the largest signed 64-bit number, while a fraction or a 20-digit value leaves
    // 0. Only lower-case true sets the proxy flag.
    const Case cases[] = {
        {"<Title>Black Video</Title>", title, "Black Video"},
        {"<Title></Title>", title, ""},
        {"<Title>split", title, ""},
        {"<FilePath>/Volumes/A/clip.mov</FilePath>", filePath, "/Volumes/A/clip.mov"},
        {"<FilePath>{\"mFilePath\":\"/A/b.mxf\",\"mVolume\":1}</FilePath>", filePath, "/A/b.mxf"},
        {"<FilePath>{\"mVolume\":1}</FilePath>", filePath, "{\"mVolume\":1}"},
        {"<FilePath>{\"mFilePath\":\"\"}</FilePath>", filePath, "{\"mFilePath\":\"\"}"},
        {"<RelativePath>../b.mxf</RelativePath>", [](const MediaXMLInfos& m) { return m.relativePath.Str(); },
         "../b.mxf"},
        {"<ActualMediaFilePath>/A/c.wav</ActualMediaFilePath>",
         [](const MediaXMLInfos& m) { return m.actualMediaFilePath.Str(); }, "/A/c.wav"},
        {"<OfflineReason>2</OfflineReason>", [](const MediaXMLInfos& m) { return m.offlineReason.Str(); },
         "2"},
        {"<ConformedAudioRate>9223372036854775807</ConformedAudioRate>", rate, "9223372036854775807"},
        {"<ConformedAudioRate>48000.5</ConformedAudioRate>", rate, "0"},
        {"<ConformedAudioRate>99999999999999999999</ConformedAudioRate>", rate, "0"},
        {"<IsProxy>true</IsProxy>", proxy, "true"},
        {"<IsProxy>TRUE</IsProxy>", proxy, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case reads into a new project, so a value from an earlier line cannot make a later
        // case pass.
        const auto project = readMedia(element("Media", "ObjectUID", "m1", {c.line}));
        const auto media = mediaOf(project, "m1");
        ASSERT_NE(media, nullptr);
        EXPECT_TRUE(media->initialised);
        EXPECT_EQ(c.field(*media), c.expected);
    }
}

TEST(MediaInfos, StreamFieldsFromOneLineEach) {
    // Both elements are read in one pass and share the names FrameRate and Duration, so the test
    // also shows that each value lands in its own record.
    const auto project = readMedia(
        element("VideoStream", "ObjectID", "83",
                {"<IsStill>true</IsStill>", "<InputLUTSpecified>true</InputLUTSpecified>",
                 "<InputLUTID>lut-1</InputLUTID>", "<FrameRate>8475667200</FrameRate>",
                 "<FrameRect>0,0,1280,720</FrameRect>", "<Duration>10973491200000000</Duration>",
                 "<CodecType>1380013856</CodecType>", "<IsNumberedStills>true</IsNumberedStills>",
                 "<IsFrameRateOverridden>true</IsFrameRateOverridden>",
                 "<OveriddenFrameRate>10160640000</OveriddenFrameRate>"}) +
        element("AudioStream", "ObjectID", "84",
                {"<FrameRate>5292000</FrameRate>", "<ConformedAudioPath>/A/x 48000.cfa</ConformedAudioPath>",
                 "<PeakFilePath>/A/x 48000.pek</PeakFilePath>", "<SampleType>7</SampleType>",
                 "<Duration>38087529480000</Duration>",
                 "<AudioChannelLayout>[{\"channellabel\":100}]</AudioChannelLayout>"}));

    const auto video = recordOf<VideoStreamXMLInfos>(project->videoStreamInfos, "83");
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->initialised);
    // This value and the duration below exceed 4294967295, the most that 32 bits can hold, so
    // these fields need a 64-bit type.
    EXPECT_EQ(video->frameRate, 8475667200);
    EXPECT_EQ(video->duration, 10973491200000000);
    EXPECT_EQ(video->codecType, 1380013856);
    EXPECT_TRUE(video->inputLUTSpecified);
    EXPECT_EQ(video->inputLUTID, "lut-1");
    EXPECT_TRUE(video->isStill);
    EXPECT_TRUE(video->isNumberedStills);
    EXPECT_TRUE(video->isFrameRateOverridden);
    EXPECT_EQ(video->overiddenFrameRate, 10160640000);

    const auto audio = recordOf<AudioStreamXMLInfos>(project->audioStreamInfos, "84");
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->initialised);
    EXPECT_EQ(audio->frameRate, 5292000);
    EXPECT_EQ(audio->duration, 38087529480000);
    EXPECT_EQ(audio->sampleType, 7);
    EXPECT_EQ(audio->peakFilePath, "/A/x 48000.pek");
    EXPECT_EQ(audio->conformedAudioPath, "/A/x 48000.cfa");
    // The channel layout stays as the JSON text found between the tags.
    EXPECT_EQ(audio->audioChannelLayout, "[{\"channellabel\":100}]");
}

TEST(MediaInfos, LaterValuesReplaceOnlyWhenNotEmptyAndBeginLineIsNotRead) {
    const std::string begin = "\t<Media ObjectUID=\"m1\" Version=\"1\"><Title>On begin</Title>\n";
    // The first element gives a path, then an empty path, then a title and an offline reason
    // together on one line. The second element has the same id and only a new title.
    const auto project =
        readMedia(begin + "\t\t<FilePath>/A/first.mov</FilePath>\n\t\t<FilePath></FilePath>\n" +
                  "\t\t<Title>A</Title><OfflineReason>1</OfflineReason>\n\t</Media>\n" +
                  element("Media", "ObjectUID", "m1", {"<Title>B</Title>"}));
    const auto media = mediaOf(project, "m1");
    ASSERT_NE(media, nullptr);
    // The empty FilePath did not erase the earlier path.
    EXPECT_EQ(media->filePath, "/A/first.mov");
    EXPECT_EQ(media->title, "B");
    // The second element has no offline reason, so the 1 from the first remains: reopening a
    // record does not reset its fields.
    EXPECT_EQ(media->offlineReason, "1");
    EXPECT_EQ(project->mediasInfos.size(), 1u);
}

TEST(MediaInfos, StreamReferencedBeforeItsElementBecomesTheSameRecord) {
    // The media comes first on purpose, so both references have to create placeholders before a
    // stream element is seen.
    const std::string mediaXml = element(
        "Media", "ObjectUID", "m1", {"<VideoStream ObjectRef=\"83\"/>", "<AudioStream ObjectRef=\"84\"/>"});
    const std::string streamXml = element("VideoStream", "ObjectID", "83", {"<FrameRate>100</FrameRate>"}) +
                                  element("CaptioningStream", "ObjectID", "85", {"<Duration>7</Duration>"});
    const auto project = readMedia(mediaXml + streamXml);

    const auto media = mediaOf(project, "m1");
    const auto video = recordOf<VideoStreamXMLInfos>(project->videoStreamInfos, "83");
    ASSERT_NE(video, nullptr);
    // Comparing pointers proves that the element filled the placeholder itself, and so the media
    // sees the frame rate of 100 through its weak reference.
    EXPECT_EQ(media->videoStream.lock(), video);
    EXPECT_TRUE(video->initialised);
    EXPECT_EQ(video->frameRate, 100);
    EXPECT_TRUE(project->isRefValid(media->videoStream, false));
    // The audio stream element never comes: a placeholder with its defaults.
    const auto audio = media->audioStream.lock();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->initialised);
    EXPECT_EQ(audio->id, "84");
    // The reference can be locked, yet it does not count as valid, because the record behind it
    // was never filled.
    EXPECT_FALSE(project->isRefValid(media->audioStream, false));

    // A captioning stream is stored among the video streams and read with the same fields.
    const auto caption = recordOf<VideoStreamXMLInfos>(project->videoStreamInfos, "85");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->initialised);
    EXPECT_EQ(caption->duration, 7);
}

TEST(MediaInfos, WithOnlyTheMediaRowStreamsStayPlaceholders) {
    // Only the media row is registered here, so no processor handles the VideoStream element that
    // follows, and its frame rate of 100 must not reach the placeholder.
    const auto project =
        dmtest::readWith({[](std::shared_ptr<ProjectInfosXML> index, std::vector<XML_TAG_PROCESSED>& list) {
                             list.push_back(prprojXML::getMediaInfos(index, prprojXML::kMediaRow));
                         }},
                         element("Media", "ObjectUID", "m1", {"<VideoStream ObjectRef=\"83\"/>"}) +
                             element("VideoStream", "ObjectID", "83", {"<FrameRate>100</FrameRate>"}));
    const auto video = mediaOf(project, "m1")->videoStream.lock();
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->initialised);
    // The media holds its stream through a more general type, so the pointer is cast back to reach
    // frameRate.
    EXPECT_EQ(std::static_pointer_cast<VideoStreamXMLInfos>(video)->frameRate, 0);
}

TEST(MediaInfos, MalformedValuesAreLoggedAndLeaveTheField) {
    dmtest::LogCapture capture(QV_LOG_ERR);
    const auto project = readMedia(
        element("VideoStream", "ObjectID", "83", {"<IsStill>maybe</IsStill>", "<Duration>1.5</Duration>"}));
    // Neither value is accepted in part: 1.5 is not cut down to 1, and both fields keep their
    // defaults.
    const auto video = recordOf<VideoStreamXMLInfos>(project->videoStreamInfos, "83");
    EXPECT_FALSE(video->isStill);
    EXPECT_EQ(video->duration, 0);
    // Each message quotes the offending line with its indentation, here two tabs, so a change to
    // the indentation made by element would also change these texts.
    EXPECT_THAT(
        capture.messages(),
        ElementsAre("Got Value after <IsStill> but it is not a boolean ! Line : \t\t<IsStill>maybe</IsStill>",
                    "Got Value after <Duration> but it is not an int ! Line : \t\t<Duration>1.5</Duration>"));
}

TEST(MediaInfos, TableRowsAndRegistration) {
    const auto project = std::make_shared<ProjectInfosXML>();
    // The list starts with one row already in it. Registration must append to it, so the four
    // table rows are expected from index 1 onwards.
    std::vector<XML_TAG_PROCESSED> list;
    list.push_back(prprojXML::getMediaInfos(project, prprojXML::kAudioStreamRow));
    prprojXML::addAllMediaInfosToList(project, list);
    // VideoStream and CaptioningStream fill the same kind of record, and the type, 0 or 1, is what
    // tells their rows apart.
    dmtest::expectRows(list, 1,
                       {{"<Media ", "</Media>", "ObjectUID=\"", 0},
                        {"<VideoStream ", "</VideoStream>", "ObjectID=\"", 0},
                        {"<CaptioningStream ", "</CaptioningStream>", "ObjectID=\"", 1},
                        {"<AudioStream ", "</AudioStream>", "ObjectID=\"", 0}},
                       project);
    // Valid rows run from 0 to 3, so the numbers just past either end are tried.
    dmtest::expectUnknownRows([&](int row) { return prprojXML::getMediaInfos(project, row); }, {4, -1});
}

} // namespace
