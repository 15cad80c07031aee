/*
 * Ties a media file's paths and state to its stream records, which it refers to but does not own.
 */
#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

class VideoStreamXMLInfos;
class AudioStreamXMLInfos;

// One <Media> element: a media file as the project knows it.
class MediaXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String title;
    // Either stream may be unset or expired, so lock each one before reading it.
    std::weak_ptr<VideoStreamXMLInfos> videoStream;
    std::weak_ptr<AudioStreamXMLInfos> audioStream;
    qvUtf8String relativePath;
    qvUtf8String filePath;
    qvUtf8String actualMediaFilePath;
    qvUtf8String offlineReason;
    int64_t conformedAudioRate = 0;
    bool isProxy = false;
};
