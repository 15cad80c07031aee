#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>

// One <VideoStream> or <CaptioningStream> element; the two kinds are not told apart.
class VideoStreamXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    int64_t frameRate = 0;
    int64_t duration = 0;
    int64_t codecType = 0;
    bool inputLUTSpecified = false;
    qvUtf8String inputLUTID;
    bool isStill = false;
    bool isNumberedStills = false;
    bool isFrameRateOverridden = false;
    // Spelt as the project file spells its element.
    int64_t overiddenFrameRate = 0;
};
