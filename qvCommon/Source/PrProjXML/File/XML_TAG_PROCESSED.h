#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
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

    // How this processor takes a line; decided from the text alone, before the callback reads it.
    enum class Claim : uint8_t {
        None,           // not this processor's line
        BeginWithoutId, // a begin line without an id: claimed, nothing changes
        Begin,          // opens an element
        Inner,          // a line of the open element
        End,            // the line that closes the open element
    };

    // True when this processor claims the line.
    bool update(qvUtf8String& line, bool& removeLine);
    // The same, for a caller that already knows whether the line is a begin line of this element.
    bool update(qvUtf8String& line, bool& removeLine, bool beginLine);

    // The first half of update: decides the claim and moves `inside` and `currentId` on, without the
    // callback. A pass may run the two halves on different threads, the second some lines behind.
    Claim claim(const qvUtf8String& line, bool beginLine);
    // The second half: the traces and the callback of a claimed line, with the id of its element.
    void deliver(Claim claim, qvUtf8String& line, const qvUtf8String& id, bool& removeLine);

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
};
