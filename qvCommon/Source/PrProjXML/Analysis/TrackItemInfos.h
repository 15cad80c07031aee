#pragma once

#include "PrProjXML/Analysis/EffectInfos.h"
#include "PrProjXML/Analysis/EffectParamInfos.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct MediaInfos;
struct ProjectItemInfos;
struct SequenceInfos;
struct TransitionInfos;

// One clip on a track; times in ticks. The three flags that default to true are what an item keeps
// when no valid clip stands behind it: it is then reported time-remapped, reversed and holding frame 0,
// and a sequence it shows is taken as used whole.
struct TrackItemInfos {
    // The <ID> value, kept only when the project's ids are asked for.
    qvUtf8String nodeId;
    // The ObjectID.
    qvUtf8String objectId;
    bool isAudioClip = false;
    qvUtf8String name;
    std::weak_ptr<ProjectItemInfos> projectItem_ref;
    int64_t mediaOriginalDuration = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t inPoint = 0;
    int64_t outPoint = 0;
    bool isTimeRemap = true;
    bool isSpeedReversed = true;
    qvUtf8String speed;
    std::vector<EffectInfos> effects;
    bool isAdjustmentLayer = false;
    // Fractions of the frame.
    EffectParamInfos<std::pair<double, double>> position{false, {0.5, 0.5}};
    EffectParamInfos<double> scaleHeight{false, 100.0};
    EffectParamInfos<double> scaleWidth{false, 100.0};
    EffectParamInfos<bool> uniformScale{false, true};
    EffectParamInfos<double> rotation{false, 0.0};
    EffectParamInfos<std::pair<double, double>> anchorPoint{false, {0.5, 0.5}};
    EffectParamInfos<double> opacity{false, 100.0};
    // 0 is "Normal".
    EffectParamInfos<int> blendMode{false, 0};
    qvUtf8String audioGain;
    // One entry per volume effect, in chain order.
    std::vector<EffectParamInfos<double>> volume;
    bool isRemixClip = false;
    std::weak_ptr<SequenceInfos> remixSequence;
    std::weak_ptr<MediaInfos> originalAudioMedia;
    qvUtf8String audioChannelLayout;
    std::weak_ptr<MediaInfos> mediaOtherDep;
    std::vector<std::weak_ptr<TrackItemInfos>> filteredLinkedTrackItems;
    bool isMulticam = false;
    // -1: none selected.
    int64_t multicamSelectedTrackIndex = -1;
    bool isMuted = false;
    bool hasKeyFrames = false;
    qvUtf8String label;
    bool hasFrameHold = true;
    int64_t frameHold = 0;
    std::weak_ptr<TransitionInfos> headTransition;
    std::weak_ptr<TransitionInfos> tailTransition;
    bool isUsed = false;
    // (first, last) in timeline ticks, sorted and disjoint; -1 stands for the clip's start (first) or
    // end (last), so (-1, -1) is the whole clip.
    std::vector<std::pair<int64_t, int64_t>> usedInTimelineParts;
    bool isMergedClipComponent = false;
    bool isAEgraphicRefComponent = false;

    // The name the results use for the item: its node id when there is one, else its object id.
    const qvUtf8String& referenceKey() const { return nodeId.Size() == 0 ? objectId : nodeId; }
};
