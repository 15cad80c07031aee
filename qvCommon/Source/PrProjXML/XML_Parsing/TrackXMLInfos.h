#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ClipTrackItemXMLInfos;
class TransitionTrackItemXMLInfos;

// One clip track (video, audio, caption data) or audio-mix track of a track group.
class TrackXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // 1 video, 2 audio, 3 caption data or audio mix; 0 while only referred to.
    int type = 0;
    int64_t channelType = 999;
    // Reference texts, kept unresolved.
    qvUtf8String components;
    qvUtf8String parentStyle;
    // (Index attribute, item); -1 when the index could not be read.
    std::vector<std::pair<int, std::weak_ptr<ClipTrackItemXMLInfos>>> clipItems;
    std::vector<std::pair<int, std::weak_ptr<TransitionTrackItemXMLInfos>>> transitionItems;
};
