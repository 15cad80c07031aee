/*
 * Holds the values of one audio stream as plain data.
 */
#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>

// One <AudioStream> element.
class AudioStreamXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // Zero is also the default, so a zero does not prove a value was read.
    int64_t frameRate = 0;
    int64_t duration = 0;
    int64_t sampleType = 0;
    qvUtf8String peakFilePath;
    qvUtf8String conformedAudioPath;
    qvUtf8String audioChannelLayout;
};
