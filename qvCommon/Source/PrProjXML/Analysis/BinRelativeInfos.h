#pragma once

#include <cstdint>
#include <memory>

struct BinInfos;
struct ProjectItemInfos;

// The place of one child (a bin or a project item) in its parent bin. Owned by the parent's `children`.
struct BinRelativeInfos {
    int16_t index = -1;
    std::weak_ptr<BinInfos> parentBin;
    bool isBin = false;
    std::weak_ptr<BinInfos> childBin;
    std::weak_ptr<ProjectItemInfos> childProjectItem;
};
