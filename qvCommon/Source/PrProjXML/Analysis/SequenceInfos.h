#pragma once

#include "PrProjXML/Analysis/PreviewInfos.h"
#include "PrProjXML/Analysis/TrackInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QvRationalScale.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct ProjectItemInfos;

// One sequence of the project, keyed by its ObjectUID. Tick fields hold the length of one frame or
// one audio sample, not a rate.
struct SequenceInfos {
    qvUtf8String sequenceName;
    qvUtf8String ID;
    int64_t sequenceFrameRateTicks = 0;
    int64_t originalDuration = 0;
    // 0 progressive, 1 upper field first, 2 lower field first; 3 when no video track group set it.
    uint8_t fieldType = 3;
    QvRationalScale pixelAspectRatio;
    int32_t width = 0;
    int32_t height = 0;
    qvUtf8String colorSpace;
    int64_t sequenceSampleRateTicks = 0;
    bool isMergedClip = false;
    bool isMulticamClip = false;
    bool isAEgraphicRef = false;
    bool isRemixSequence = false;
    // Tracks by track index.
    std::map<int, TrackInfos> video;
    std::map<int, TrackInfos> audio;
    // Caption tracks; not written to the result.
    std::map<int, TrackInfos> data;
    std::map<int, PreviewInfos> previews;
    bool isUsed = false;
    // The clip project item that shows the sequence.
    std::weak_ptr<ProjectItemInfos> projectItem;
    // Sequences that show this one through a track item, and those this one shows.
    std::vector<std::weak_ptr<SequenceInfos>> parentSequences;
    std::vector<std::weak_ptr<SequenceInfos>> childrenSequence;
};
