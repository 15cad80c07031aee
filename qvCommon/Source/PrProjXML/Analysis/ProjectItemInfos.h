#pragma once

#include "PrProjXML/Analysis/EffectInfos.h"
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"
#include "String/qvUtf8String.h"

#include <cstdint>
#include <memory>
#include <vector>

struct BinRelativeInfos;
struct MediaInfos;
struct SequenceInfos;
struct TrackItemInfos;

// One item of the project panel (clip, file shortcut, style, preset ...).
struct ProjectItemInfos {
    // The <ID> value, kept only when the project's ids are asked for.
    qvUtf8String nodeId;
    // The ObjectUID.
    qvUtf8String objectId;
    qvUtf8String name;
    qvUtf8String binPath;
    std::weak_ptr<BinRelativeInfos> binPosition;
    std::vector<std::weak_ptr<MediaInfos>> medias;
    std::vector<std::weak_ptr<ProjectItemInfos>> linkedProjectItems;
    qvUtf8String label;
    bool isFileShortcut = false;
    bool isReferenceClip = false;
    bool isMergedClip = false;
    bool isMulticamClip = false;
    bool isImageSequence = false;
    bool isStillImage = false;
    bool isOfflineClip = false;
    bool isParentStyle = false;
    bool isPreset = false;
    std::weak_ptr<SequenceInfos> sequence;
    std::vector<std::weak_ptr<TrackItemInfos>> graphicTrackItemRefs;
    WeakPtrPositions<TrackItemInfos> graphicTrackItemRefPositions;
    bool hasKeyFrames = false;
    bool hasMarkers = false;
    std::vector<EffectInfos> effects;
    bool isSubclip = false;
    int64_t subclipStartOffset = 0;
    int64_t subclipEndOffset = 0;
    bool subclipHasHardBounds = false;
    bool isInterpretedFootage = false;
    int64_t footageInterpretationFrameRateTicks = 0;
    std::weak_ptr<MediaInfos> proxyMedia;
    std::vector<std::weak_ptr<TrackItemInfos>> trackItems;
    WeakPtrPositions<TrackItemInfos> trackItemPositions;
    bool isUsed = false;

    // The name the results use for the item: its node id when there is one, else its object id.
    const qvUtf8String& referenceKey() const { return nodeId.Size() == 0 ? objectId : nodeId; }

    // Unique appends that keep each list's position index in step; true when `item` was added.
    bool addTrackItem(const std::weak_ptr<TrackItemInfos>& item) {
        return pushBackUniqueWeakPtr(trackItems, trackItemPositions, item);
    }
    bool addGraphicTrackItemRef(const std::weak_ptr<TrackItemInfos>& item) {
        return pushBackUniqueWeakPtr(graphicTrackItemRefs, graphicTrackItemRefPositions, item);
    }
};
