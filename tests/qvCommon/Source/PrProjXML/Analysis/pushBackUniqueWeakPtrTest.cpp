/*
 * Holds the two overloads of pushBackUniqueWeakPtr to the same behaviour: one scans the list, the
 * other looks items up in a WeakPtrPositions kept beside it. Beyond plain appends, the tests cover
 * expired entries, an address used again by a new object, and a list changed without going through
 * the function.
 */
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The deleter does nothing, so the slot must outlive the pointer. Two calls give separate owners
// of one address, which imitates memory being used again.
std::shared_ptr<int> unowned(int& slot) {
    return std::shared_ptr<int>(&slot, [](int*) {});
}

TEST(PushBackUniqueWeakPtr, IndexedAppendGivesTheScansResultsAndOrder) {
    std::vector<std::shared_ptr<int>> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(std::make_shared<int>(i));
    std::vector<std::weak_ptr<int>> scanned;
    std::vector<std::weak_ptr<int>> indexed;
    WeakPtrPositions<int> positions;
    for (int step = 0; step < 200; ++step) {
        // The first 23 steps pick 23 different objects, and step 23 is back at object 0, so a long
        // run of repeats follows. step / 50 shifts the choice by up to 3, which brings in new
        // objects later on. The highest index is 22 + 3 = 25, within the 40 objects.
        const std::weak_ptr<int> item = objects[static_cast<size_t>((step * 7) % 23 + step / 50)];
        EXPECT_EQ(pushBackUniqueWeakPtr(indexed, positions, item), pushBackUniqueWeakPtr(scanned, item));
    }
    ASSERT_EQ(indexed.size(), scanned.size());
    for (size_t i = 0; i < scanned.size(); ++i)
        EXPECT_EQ(indexed[i].lock(), scanned[i].lock());
}

TEST(PushBackUniqueWeakPtr, DeadEntriesMatchOnlyDeadItemsEvenAtAReusedAddress) {
    int slot = 0;
    std::vector<std::weak_ptr<int>> list;
    WeakPtrPositions<int> positions;
    std::shared_ptr<int> first = unowned(slot);
    const std::weak_ptr<int> firstRef = first;
    EXPECT_TRUE(pushBackUniqueWeakPtr(list, positions, firstRef));
    // The object's owner is gone, but its expired entry stays in the list and keeps its place.
    first.reset();
    // A new object at the address of one that died is not in the list yet.
    const std::shared_ptr<int> second = unowned(slot);
    EXPECT_TRUE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(second)));
    EXPECT_FALSE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(second)));
    // A dead item compares equal to the dead entry, as in the scan.
    EXPECT_FALSE(pushBackUniqueWeakPtr(list, positions, firstRef));
    EXPECT_EQ(list.size(), 2u);
}

TEST(PushBackUniqueWeakPtr, ListChangedDirectlyIsReadAgain) {
    const auto a = std::make_shared<int>(1);
    const auto b = std::make_shared<int>(2);
    std::vector<std::weak_ptr<int>> list;
    WeakPtrPositions<int> positions;
    EXPECT_TRUE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(a)));
    // Bypasses the index, which must notice the new entry or b would be appended twice.
    list.push_back(b);
    EXPECT_FALSE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(b)));
    // The index has seen a and b, yet both must count as new once the list is empty.
    list.clear();
    EXPECT_TRUE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(b)));
    EXPECT_TRUE(pushBackUniqueWeakPtr(list, positions, std::weak_ptr<int>(a)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].lock(), b);
}

} // namespace
