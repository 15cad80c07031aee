#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>

// One video or audio transition placed on a track.
class TransitionTrackItemXMLInfos : public TagXMLInfos {
public:
    TransitionTrackItemXMLInfos();

    void log() const override;

    bool isAudio;
    qvUtf8String prProID;
    // Ticks.
    int64_t start;
    int64_t end;
    qvUtf8String displayName;
    qvUtf8String matchName;
    bool hasOutgoingClip;
    bool hasIncomingClip;
};
