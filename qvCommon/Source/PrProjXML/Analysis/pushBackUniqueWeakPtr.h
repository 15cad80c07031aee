#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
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

// Where the targets of a list of weak references sit, so that unique appends to a long list need no
// scan. It follows its list through the indexed append below; a list changed otherwise is re-read.
template <typename T>
struct WeakPtrPositions {
    std::unordered_map<const T*, size_t> positions;
    size_t indexedSize = 0;

    void reindex(const std::vector<std::weak_ptr<T>>& list) {
        positions.clear();
        for (size_t i = 0; i < list.size(); ++i)
            if (const std::shared_ptr<T> target = list[i].lock())
                positions.emplace(target.get(), i);
        indexedSize = list.size();
    }
};

// pushBackUniqueWeakPtr with the same result and order, in constant time for a live `item`. An entry
// that died leaves its address free for a new object, so a position only counts while its entry lives.
template <typename T>
bool pushBackUniqueWeakPtr(std::vector<std::weak_ptr<T>>& list, WeakPtrPositions<T>& index,
                           const std::weak_ptr<T>& item) {
    const std::shared_ptr<T> target = item.lock();
    if (!target)
        return pushBackUniqueWeakPtr(list, item);
    if (index.indexedSize != list.size())
        index.reindex(list);
    const auto found = index.positions.find(target.get());
    if (found != index.positions.end() && list[found->second].lock() == target)
        return false;
    list.push_back(item);
    index.positions[target.get()] = list.size() - 1;
    index.indexedSize = list.size();
    return true;
}
