/*
 * Reads track-group elements into TrackGroupXMLInfos records: frame rate, frame rectangle, pixel
 * aspect ratio, field type, colour profile, and indexed links to tracks and previews. The fill
 * function sets the type on the opening line; each later line is offered to all the field readers,
 * and those whose tag is absent leave the record alone. Comma-separated lists are split, checked
 * for length and converted as a whole before anything is stored. A wrong length is only logged,
 * but a piece that cannot be converted throws.
 */
#include "PrProjXML/XML_Parsing/prprojXML_TrackGroupReader.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/PreviewsMediaSerializerXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLIndexedChild.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"
#include "PrProjXML/XML_Parsing/prprojXMLTrackKinds.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace prprojXML {

namespace {

// The texts of one comma-separated list of numbers when a piece does not parse.
struct NumberListTexts {
    // The log text is followed by the whole list and the group id; the error text alone becomes
    // the exception message.
    const char* logText;
    const char* errorText;
};

constexpr NumberListTexts kFrameRectTexts = {"FrameRect on Video Track Grp Impossible to parse Int : ",
                                             "ERROR - FrameRect on Video Track Grp Impossible to parse Int"};
constexpr NumberListTexts kPixelAspectRatioTexts = {
    "PixelAspectRatio on Video Track Grp Impossible to parse Int : ",
    "ERROR - PixelAspectRatio on Video Track Grp Impossible to parse Int"};

// The group reader's lines name the reader, whichever helper writes them.
constexpr QvLogSite kGroupLog(__FILE__, "fillTrackGroupsTag");

constexpr IndexedChildTexts kTrackTexts = {
    "ObjectURef", "Impossible to get Value and Index from Track tag in TrackGroup : ",
    "When getting Track index from TrackGroup - Impossible to convert index to Str. Str : ",
    " TrackGroup ID : ", kGroupLog};
constexpr IndexedChildTexts kPreviewTexts = {
    "ObjectRef", "Impossible to get Value and Index from PreviewItem List in TrackGroup : ",
    "When getting Preview index from PreviewItemList - Impossible to convert index to Str. Str : ",
    " TrackGroup ID : ", kGroupLog};

// Truncated toward zero. A value that is not a finite number inside the 32-bit range cannot be stored,
// so it fails like text that is no number at all.
bool toInt32(const qvUtf8String& piece, int32_t& out) {
    double value = 0.0;
    if (!piece.ToDouble(value))
        return false;
    const double truncated = std::trunc(value);
    // The range is tested after truncation, so 2147483647.5 becomes 2147483647 and is accepted,
    // while 2147483648 fails. Casting a value outside the range would be undefined behaviour.
    if (truncated < static_cast<double>(INT32_MIN) || truncated > static_cast<double>(INT32_MAX))
        return false;
    out = static_cast<int32_t>(truncated);
    return true;
}

std::vector<int32_t> parsePieces(const std::vector<qvUtf8String>& pieces, const qvUtf8String& text,
                                 const qvUtf8String& id, const NumberListTexts& texts) {
    std::vector<int32_t> values(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (toInt32(pieces[i], values[i]))
            continue;
        QvLogSite(__FILE__, "operator()").log(QV_LOG_ERR, texts.logText, text, " - ID Tag: ", id);
        // One bad piece gives up the whole list: for 0,0,1920,x the fourth piece throws, and the
        // group keeps its earlier rectangle because the assignment comes later.
        throw std::runtime_error(texts.errorText);
    }
    return values;
}

qvUtf8String valueBetween(const qvUtf8String& line, const char* open, const char* close) {
    // Empty text means there is nothing to read, and callers skip it without a message.
    if (!lineHas(line, open))
        return qvUtf8String();
    return prprojXMLTools::getStringBetween(line, open, close);
}

void readFrameRect(TrackGroupXMLInfos& group, const qvUtf8String& line) {
    const qvUtf8String text = valueBetween(line, "<FrameRect>", "</FrameRect>");
    if (text.Size() == 0)
        return;
    const std::vector<qvUtf8String> pieces = text.Split(",");
    // Also guards the four index accesses below.
    if (pieces.size() != 4) {
        kGroupLog.log(QV_LOG_WARN, "FrameRect on Video Track Grp is not Rect ? String is : ", text,
                      " - ID Tag: ", group.id);
        return;
    }
    const std::vector<int32_t> values = parsePieces(pieces, text, group.id, kFrameRectTexts);
    group.frameRect = QvRect{values[0], values[1], values[2], values[3]};
    // The rectangle is already stored here, so this only decides on a warning: 0,0,1920,1080 is
    // quiet, 8,0,1920,1080 is logged but kept.
    const bool regular = values[0] == 0 && values[1] == 0 && values[2] != 0 && values[3] != 0;
    if (!regular)
        kGroupLog.log(QV_LOG_WARN, "Sequence FrameRect Not regular : ", text, " - ID Tag: ", group.id);
}

void readPixelAspectRatio(TrackGroupXMLInfos& group, const qvUtf8String& line) {
    const qvUtf8String text = valueBetween(line, "<PixelAspectRatio>", "</PixelAspectRatio>");
    if (text.Size() == 0)
        return;
    const std::vector<qvUtf8String> pieces = text.Split(",");
    if (pieces.size() != 2) {
        kGroupLog.log(QV_LOG_WARN, "PixelAspectRatio on Video Track Grp is not 2 Int ? String is : ", text,
                      " - ID Tag: ", group.id);
        return;
    }
    const std::vector<int32_t> values = parsePieces(pieces, text, group.id, kPixelAspectRatioTexts);
    // The text 10,11 is stored as 0.0f, 10 and 11; the first member does not come from the line.
    group.pixelAspectRatio = QvRationalScale{0.0f, values[0], static_cast<uint32_t>(values[1])};
}

void readFieldType(TrackGroupXMLInfos& group, const qvUtf8String& line) {
    // readInt64 needs a 64-bit target while the field is an int. Starting from the current value
    // means a line without the tag writes the same number back.
    int64_t fieldType = group.fieldType;
    readInt64(line, "<FieldType>", "</FieldType>", fieldType);
    group.fieldType = static_cast<int>(fieldType);
}

void readColorProfile(TrackGroupXMLInfos& group, const qvUtf8String& line) {
    const qvUtf8String space = valueBetween(line, "<WorkingColorSpace>", "</WorkingColorSpace>");
    // The name is cut out of a JSON-like text that must have colorProfileName as its last entry,
    // since the cut ends at a quote followed by a brace.
    if (space.Size() != 0)
        group.colorProfileName = prprojXMLTools::getStringBetween(space, "\"colorProfileName\":\"", "\"}");
}

void readTrackGroupLine(ProjectInfosXML& project, TrackGroupXMLInfos& group, const qvUtf8String& line) {
    readInt64(line, "<FrameRate>", "</FrameRate>", group.frameRate);
    readFrameRect(group, line);
    readPixelAspectRatio(group, line);
    readFieldType(group, line);
    readColorProfile(group, line);
    // The trailing space keeps out longer tag names that begin with Track.
    if (lineHas(line, "<Track "))
        appendIndexedChild(project, project.trackInfos, line, kTrackTexts, group.id, group.tracks);
    if (lineHas(line, "<PreviewItem "))
        appendIndexedChild(project, project.previewsMediaSerializerInfos, line, kPreviewTexts, group.id,
                           group.previews);
}

} // namespace

void fillTrackGroupsTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto group =
        projectInfosXML->getOrCreateInMap<TrackGroupXMLInfos>(projectInfosXML->trackGroupsInfos, id);
    if (!group)
        return;
    if (!isBegin) {
        readTrackGroupLine(*projectInfosXML, *group, line);
        return;
    }
    group->initialised = true;
    group->type = trackTypeOfKind(type);
}

} // namespace prprojXML
