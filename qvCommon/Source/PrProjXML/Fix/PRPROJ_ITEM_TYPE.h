#pragma once

#include <cstdint>

// What the itemID of a fix action names.
enum PRPROJ_ITEM_TYPE : int32_t {
    itemType_projectItem = 0,
    itemType_trackItem = 1,
    // The action names its media by path only.
    itemType_noProjectItem = 2,
    itemType_sequence = 3,
    // The default of a fresh record (4 is not used).
    itemType_unset = 5,
};
