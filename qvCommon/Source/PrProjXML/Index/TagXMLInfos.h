#pragma once

#include "String/qvUtf8String.h"

class QvLogSite;

// Base of every element record of a parsed project. A record whose `initialised` is false has only
// been referred to so far; its own element has not been read yet.
class TagXMLInfos {
public:
    TagXMLInfos() = default;
    TagXMLInfos(const TagXMLInfos&) = default;
    TagXMLInfos& operator=(const TagXMLInfos&) = default;
    virtual ~TagXMLInfos();

    virtual void log() const = 0;

    bool initialised = false;
    qvUtf8String id;

protected:
    // The records' dumps share one source name in the log, whichever class writes them.
    static const QvLogSite& traceLog();
};
