#pragma once

#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

struct ProjectItemInfos;
struct SequenceInfos;

// One effect of a track item or project item, with what it depends on.
struct EffectInfos {
    qvUtf8String name;
    qvUtf8String matchName;
    qvUtf8String videoFilterType;
    std::vector<std::weak_ptr<ProjectItemInfos>> projectItemDeps;
    // Graphic references.
    std::vector<std::weak_ptr<SequenceInfos>> sequenceDeps;
    bool hasKeyFrames = false;
};
