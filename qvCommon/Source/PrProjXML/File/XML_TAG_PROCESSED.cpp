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
    if (beginLine) {
        const qvUtf8String id = prprojXMLTools::getStringBetween(line, idStart, idEnd);
        // A begin line without an id is claimed but changes nothing: an open element stays open.
        if (id.Size() != 0)
            openElement(line, id, removeLine);
        return true;
    }
    if (!inside)
        return false;
    const bool isEnd = contains(line, endTag);
    callback(projectInfosXML, type, line, currentId, false, counter, removeLine);
    if (isEnd)
        closeElement();
    return true;
}

bool XML_TAG_PROCESSED::isBeginLine(const qvUtf8String& line) const {
    // A self-closing element is a reference, never the start of an element.
    return contains(line, beginTag) && line.Str().find("/>") == std::string::npos;
}

void XML_TAG_PROCESSED::openElement(qvUtf8String& line, const qvUtf8String& id, bool& removeLine) {
    currentId = id;
    kUpdateLog.log(QV_LOG_TRACE, "Tag begin  : ", beginTag, " - ", line);
    inside = true;
    counter = 0;
    callback(projectInfosXML, type, line, currentId, true, counter, removeLine);
}

void XML_TAG_PROCESSED::closeElement() {
    kUpdateLog.log(QV_LOG_TRACE, "Tag end : ", endTag);
    inside = false;
    counter = 0;
}
