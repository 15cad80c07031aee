#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QvRationalScale.h"
#include "Utils/QvRect.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TrackXMLInfos;
class PreviewsMediaSerializerXMLInfos;

// One video, audio or data track group of a sequence.
class TrackGroupXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // 1 video, 2 audio, 3 data; 0 while only referred to.
    int type = 0;
    // Ticks of one frame (video) or one sample (audio).
    int64_t frameRate = 0;
    QvRationalScale pixelAspectRatio;
    QvRect frameRect;
    int fieldType = -1;
    qvUtf8String colorProfileName;
    // (Index attribute, track); -1 when the index could not be read.
    std::vector<std::pair<int, std::weak_ptr<TrackXMLInfos>>> tracks;
    std::vector<std::pair<int, std::weak_ptr<PreviewsMediaSerializerXMLInfos>>> previews;
};
