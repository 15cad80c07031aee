#pragma once

#include <memory>
#include <vector>

// Appends `item` unless `list` already refers to the same object (dead references compare as null).
// Returns whether it appended; the list keeps the order of first insertion.
template <typename T>
bool pushBackUniqueWeakPtr(std::vector<std::weak_ptr<T>>& list, const std::weak_ptr<T>& item) {
    const std::shared_ptr<T> target = item.lock();
    for (const std::weak_ptr<T>& entry : list)
        if (entry.lock() == target)
            return false;
    list.push_back(item);
    return true;
}
