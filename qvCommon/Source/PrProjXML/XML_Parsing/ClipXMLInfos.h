#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>

class MediaSourceXMLInfos;
class SequenceSourceXMLInfos;
class MarkersXMLInfos;
class SubClipXMLInfos;

// One clip of a master clip (video, audio, transcript, remix or data) with its source and timing.
class ClipXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // 1 video, 2 audio, 3 transcript, 4 remix, 5 data; 0 while only referred to.
    int32_t kind = 0;
    qvUtf8String ClipID;
    // One source reference fills both: only the one whose own element is read becomes initialised.
    std::weak_ptr<MediaSourceXMLInfos> mediaSource;
    std::weak_ptr<SequenceSourceXMLInfos> sequenceSource;
    int64_t InPoint = 0;
    int64_t OutPoint = 0;
    qvUtf8String AudioChannelLayout;
    qvUtf8String PlaybackSpeed;
    // The id of the time-remapping element, kept as text only.
    qvUtf8String TimeRemapping;
    bool PlayBackwards = false;
    bool IsMulticam = false;
    int64_t SelectedTrackIndex = 0;
    std::weak_ptr<MarkersXMLInfos> markers;
    qvUtf8String LabelName;
    qvUtf8String FrameHold;
    int64_t FrameHoldStart = 0;
    std::weak_ptr<SubClipXMLInfos> originalChildClip;
    bool AdjustmentLayer = false;
    qvUtf8String Gain;
};
