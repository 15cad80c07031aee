#include "PrProjXML/Index/IndexNodeArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

TEST(IndexNodeArena, SlotsAreAlignedDistinctAndFollowEachOtherAcrossBlocks) {
    IndexNodeArena arena;
    std::set<uintptr_t> seen;
    uintptr_t previous = 0;
    size_t adjacent = 0;
    // More slots than one block holds, so the arena has to open further blocks.
    constexpr size_t kSlots = 200000;
    for (size_t i = 0; i < kSlots; ++i) {
        const auto at = reinterpret_cast<uintptr_t>(arena.slot());
        ASSERT_EQ(at % IndexNodeArena::kSlot, 0u);
        ASSERT_TRUE(seen.insert(at).second);
        if (at == previous + IndexNodeArena::kSlot)
            ++adjacent;
        previous = at;
    }
    EXPECT_GE(adjacent, kSlots - 20);
}

} // namespace
