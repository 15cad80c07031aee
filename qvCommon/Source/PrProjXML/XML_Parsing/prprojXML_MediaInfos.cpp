/*
 * Fills media records and the video and audio stream records they refer to. Elements are matched
 * by a row table, a record is fetched or created by id on each call, and the begin line sets
 * initialised while later lines are searched for values. A media line that names a stream gets the
 * stream's record at once, so stream and media elements may come in either order.
 */
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/AudioStreamXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/VideoStreamXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include <array>

namespace prprojXML {

namespace {

// Media are keyed by ObjectUID, streams by ObjectID. Captioning streams go through the video
// stream filler into the same map, and since that filler ignores the type, the record does not
// show which element it came from.
const std::array<FamilyRow, 4> kMediaRows = {{
    {"<Media ", "</Media>", "ObjectUID=\"", 0, fillMediaTag},
    {"<VideoStream ", "</VideoStream>", "ObjectID=\"", 0, fillVideoStreamTag},
    {"<CaptioningStream ", "</CaptioningStream>", "ObjectID=\"", 1, fillVideoStreamTag},
    {"<AudioStream ", "</AudioStream>", "ObjectID=\"", 0, fillAudioStreamTag},
}};

// A path saved as JSON ("{...}") carries the path itself in its "mFilePath" member.
void readFilePath(const qvUtf8String& line, qvUtf8String& filePath) {
    // Cut into a local first, so a line without a path leaves the stored one alone.
    qvUtf8String value = prprojXMLTools::getStringBetween(line, "<FilePath>", "</FilePath>");
    if (value.Str().starts_with('{')) {
        // With {"mFilePath":"/a/b.mov"} between the tags this gives /a/b.mov. The search covers
        // the whole line, not just the cut value.
        qvUtf8String inner = prprojXMLTools::getStringBetween(line, "\"mFilePath\":\"", "\"");
        // Without a usable member the JSON text itself stays as the value.
        if (inner.Size() != 0)
            value = std::move(inner);
    }
    if (value.Size() != 0)
        filePath = std::move(value);
}

void readMediaLine(ProjectInfosXML& project, MediaXMLInfos& media, const qvUtf8String& line) {
    readText(line, "<Title>", "</Title>", media.title);
    // The test keeps an earlier link when the line names no stream; a later reference replaces it.
    if (auto stream = getReferencedRecord<VideoStreamXMLInfos>(project, project.videoStreamInfos, line,
                                                               "<VideoStream ObjectRef=\""))
        media.videoStream = stream;
    if (auto stream = getReferencedRecord<AudioStreamXMLInfos>(project, project.audioStreamInfos, line,
                                                               "<AudioStream ObjectRef=\""))
        media.audioStream = stream;
    // The bracket in the <FilePath> marker matters: without it the search would also hit
    // <ActualMediaFilePath>, which ends the same way.
    readFilePath(line, media.filePath);
    readText(line, "<RelativePath>", "</RelativePath>", media.relativePath);
    readText(line, "<ActualMediaFilePath>", "</ActualMediaFilePath>", media.actualMediaFilePath);
    readText(line, "<OfflineReason>", "</OfflineReason>", media.offlineReason);
    readInt64(line, "<ConformedAudioRate>", "</ConformedAudioRate>", media.conformedAudioRate);
    readBool(line, "<IsProxy>", "</IsProxy>", media.isProxy);
}

void readVideoStreamLine(VideoStreamXMLInfos& stream, const qvUtf8String& line) {
    readText(line, "<InputLUTID>", "</InputLUTID>", stream.inputLUTID);
    readInt64(line, "<Duration>", "</Duration>", stream.duration);
    readInt64(line, "<FrameRate>", "</FrameRate>", stream.frameRate);
    readBool(line, "<IsFrameRateOverridden>", "</IsFrameRateOverridden>", stream.isFrameRateOverridden);
    // Markers are compared literally, so this spelling has to match the project text exactly. The
    // <FrameRate> check above does not hit this tag, because its marker starts with the bracket.
    readInt64(line, "<OveriddenFrameRate>", "</OveriddenFrameRate>", stream.overiddenFrameRate);
    readInt64(line, "<CodecType>", "</CodecType>", stream.codecType);
    readBool(line, "<InputLUTSpecified>", "</InputLUTSpecified>", stream.inputLUTSpecified);
    readBool(line, "<IsStill>", "</IsStill>", stream.isStill);
    readBool(line, "<IsNumberedStills>", "</IsNumberedStills>", stream.isNumberedStills);
}

void readAudioStreamLine(AudioStreamXMLInfos& stream, const qvUtf8String& line) {
    readText(line, "<AudioChannelLayout>", "</AudioChannelLayout>", stream.audioChannelLayout);
    readText(line, "<ConformedAudioPath>", "</ConformedAudioPath>", stream.conformedAudioPath);
    readText(line, "<PeakFilePath>", "</PeakFilePath>", stream.peakFilePath);
    readInt64(line, "<SampleType>", "</SampleType>", stream.sampleType);
    readInt64(line, "<Duration>", "</Duration>", stream.duration);
    readInt64(line, "<FrameRate>", "</FrameRate>", stream.frameRate);
}

} // namespace

// Rows are table positions: 0 media, 1 video stream, 2 captioning stream, 3 audio stream.
XML_TAG_PROCESSED getMediaInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kMediaRows, projectInfosXML, row);
}

void addAllMediaInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                            std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kMediaRows, projectInfosXML, list);
}

void fillMediaTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                  const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto media = projectInfosXML->getOrCreateInMap<MediaXMLInfos>(projectInfosXML->mediasInfos, id);
    if (!media)
        return;
    if (isBegin)
        media->initialised = true;
    else
        readMediaLine(*projectInfosXML, *media, line);
}

void fillVideoStreamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto stream =
        projectInfosXML->getOrCreateInMap<VideoStreamXMLInfos>(projectInfosXML->videoStreamInfos, id);
    if (!stream)
        return;
    // A record made earlier by a media element's reference is this same one, so the link held
    // there sees the values filled in here.
    if (isBegin)
        stream->initialised = true;
    else
        readVideoStreamLine(*stream, line);
}

void fillAudioStreamTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int&, bool&) {
    // Audio streams have a map of their own, so an id is looked up apart from the video and
    // captioning streams.
    const auto stream =
        projectInfosXML->getOrCreateInMap<AudioStreamXMLInfos>(projectInfosXML->audioStreamInfos, id);
    if (!stream)
        return;
    if (isBegin)
        stream->initialised = true;
    else
        readAudioStreamLine(*stream, line);
}

} // namespace prprojXML
