#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

class SequenceXMLInfos;
class MediaXMLInfos;

// One <VideoSequenceSource> or <AudioSequenceSource>: a clip's source that shows a sequence.
class SequenceSourceXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    std::weak_ptr<SequenceXMLInfos> sequence;
    int64_t originalDuration = 0;
    // -1: no boundary read.
    int64_t startBoundary = -1;
    int64_t endBoundary = -1;
    bool boundariesAreHard = true;
    std::weak_ptr<MediaXMLInfos> proxyMedia;
};
