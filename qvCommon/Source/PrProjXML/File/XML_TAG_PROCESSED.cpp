/*
 * Picks the lines of one element kind out of a line stream and passes them to a callback. update
 * joins two halves: claim classifies the line and moves the open-element state, then deliver
 * writes the traces and runs the callback. Lines must be claimed in stream order, since each claim
 * depends on the state the previous one left.
 */
#include "PrProjXML/File/XML_TAG_PROCESSED.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "Utils/QvLogSite.h"

#include <utility>

namespace {

// Element opening and closing lines name the public entry that reads them.
constexpr QvLogSite kUpdateLog(__FILE__, "update");

bool contains(const qvUtf8String& text, const qvUtf8String& marker) {
    return text.Str().find(marker.Str()) != std::string::npos;
}

} // namespace

XML_TAG_PROCESSED::XML_TAG_PROCESSED(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                     qvUtf8String beginTag, qvUtf8String endTag, qvUtf8String idStart,
                                     qvUtf8String idEnd, Callback callback)
    : type(type), beginTag(std::move(beginTag)), endTag(std::move(endTag)), idStart(std::move(idStart)),
      idEnd(std::move(idEnd)), callback(std::move(callback)), projectInfosXML(std::move(projectInfosXML)) {}

bool XML_TAG_PROCESSED::update(qvUtf8String& line, bool& removeLine) {
    return update(line, removeLine, isBeginLine(line));
}

bool XML_TAG_PROCESSED::update(qvUtf8String& line, bool& removeLine, bool beginLine) {
    const Claim taken = claim(line, beginLine);
    deliver(taken, line, currentId, removeLine);
    // A begin line without an id counts as claimed, although the callback does not run for it.
    return taken != Claim::None;
}

XML_TAG_PROCESSED::Claim XML_TAG_PROCESSED::claim(const qvUtf8String& line, bool beginLine) {
    // Tested before the open state, so a begin line inside an open element switches to the new id.
    if (beginLine) {
        qvUtf8String id = prprojXMLTools::getStringBetween(line, idStart, idEnd);
        // A begin line without an id changes nothing: an open element stays open.
        if (id.Size() == 0)
            return Claim::BeginWithoutId;
        currentId = std::move(id);
        inside = true;
        return Claim::Begin;
    }
    if (!inside)
        return Claim::None;
    if (!contains(line, endTag))
        return Claim::Inner;
    // currentId is kept, so the closing line is still delivered with its element's id.
    inside = false;
    return Claim::End;
}

// Takes the id as a parameter because claim may already have moved currentId on to a later
// element.
void XML_TAG_PROCESSED::deliver(Claim claim, qvUtf8String& line, const qvUtf8String& id, bool& removeLine) {
    switch (claim) {
    case Claim::None:
    case Claim::BeginWithoutId:
        return;
    case Claim::Begin:
        kUpdateLog.log(QV_LOG_TRACE, "Tag begin  : ", beginTag, " - ", line);
        // The callback receives the counter by reference, and each element starts it from zero.
        counter = 0;
        callback(projectInfosXML, type, line, id, true, counter, removeLine);
        return;
    case Claim::Inner:
        callback(projectInfosXML, type, line, id, false, counter, removeLine);
        return;
    case Claim::End:
        callback(projectInfosXML, type, line, id, false, counter, removeLine);
        kUpdateLog.log(QV_LOG_TRACE, "Tag end : ", endTag);
        counter = 0;
        return;
    }
}

bool XML_TAG_PROCESSED::isBeginLine(const qvUtf8String& line) const {
    // A self-closing element is a reference, never the start of an element.
    return contains(line, beginTag) && line.Str().find("/>") == std::string::npos;
}
