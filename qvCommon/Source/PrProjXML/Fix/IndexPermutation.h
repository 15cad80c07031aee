#pragma once

#include <cstddef>
#include <vector>

// True when the values are exactly 0 to n-1 in any order, n being their count: a track order that is
// not would lose or duplicate tracks.
inline bool isIndexPermutation(const std::vector<int>& values) {
    std::vector<bool> seen(values.size(), false);
    for (const int value : values) {
        if (value < 0 || static_cast<size_t>(value) >= values.size() || seen[static_cast<size_t>(value)])
            return false;
        seen[static_cast<size_t>(value)] = true;
    }
    return true;
}
