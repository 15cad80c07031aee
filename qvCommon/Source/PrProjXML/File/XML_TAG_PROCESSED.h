#pragma once

#include "String/qvUtf8String.h"

#include <functional>
#include <memory>

class ProjectInfosXML;

// One processor of the line stream: it watches for one element kind by its begin and end markers,
// cuts the element's id from the begin line and hands every line of the element to its callback.
class XML_TAG_PROCESSED {
public:
    // (container, type, line, id, isBegin, counter, removeLine); the callback may edit the line.
    using Callback = std::function<void(std::shared_ptr<ProjectInfosXML>, int, qvUtf8String&,
                                        const qvUtf8String&, bool, int&, bool&)>;

    XML_TAG_PROCESSED(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String beginTag,
                      qvUtf8String endTag, qvUtf8String idStart, qvUtf8String idEnd, Callback callback);

    // True when this processor claims the line.
    bool update(qvUtf8String& line, bool& removeLine);
    // The same, for a caller that already knows whether the line is a begin line of this element.
    bool update(qvUtf8String& line, bool& removeLine, bool beginLine);

    int type;
    bool inside = false;
    qvUtf8String currentId;
    qvUtf8String beginTag;
    qvUtf8String endTag;
    qvUtf8String idStart;
    qvUtf8String idEnd;
    Callback callback;
    int counter = 0;
    std::shared_ptr<ProjectInfosXML> projectInfosXML;

private:
    bool isBeginLine(const qvUtf8String& line) const;
    void openElement(qvUtf8String& line, const qvUtf8String& id, bool& removeLine);
    void closeElement();
};
