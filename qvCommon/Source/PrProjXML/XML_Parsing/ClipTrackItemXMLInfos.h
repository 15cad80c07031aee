#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

class ComponentChainXMLInfos;
class SubClipXMLInfos;
class TransitionTrackItemXMLInfos;

// One video or audio clip placed on a track.
class ClipTrackItemXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // The key the analysis reports this item under: its node id when one was read, else its ObjectID.
    const qvUtf8String& referenceKey() const { return prProID.Size() == 0 ? id : prProID; }

    qvUtf8String prProID;
    bool isAudio = false;
    std::weak_ptr<ComponentChainXMLInfos> components;
    std::weak_ptr<SubClipXMLInfos> subClip;
    std::weak_ptr<SubClipXMLInfos> originalSubClip;
    std::weak_ptr<TransitionTrackItemXMLInfos> headTransition;
    std::weak_ptr<TransitionTrackItemXMLInfos> tailTransition;
    // Ticks.
    int64_t start = 0;
    int64_t end = 0;
    bool isMuted = false;
};
