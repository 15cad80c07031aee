/*
 * Checks that a hash map using the arena allocator behaves like one on the heap. One test fills
 * both kinds with the same keys and compares their order, another tries which requests take arena
 * slots, and the last checks who keeps the arena alive. The allocators' shared state is the arena
 * pointer: copied and converted allocators carry the same arena, and a default-built one has none.
 */
#include "PrProjXML/Index/IndexNodeAllocator.h"

#include "String/qvUtf8String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Value = std::pair<const qvUtf8String, std::shared_ptr<int>>;
using ArenaMap = std::unordered_map<qvUtf8String, std::shared_ptr<int>, std::hash<qvUtf8String>,
                                    std::equal_to<qvUtf8String>, IndexNodeAllocator<Value>>;

std::vector<std::string> keysInOrder(const auto& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key.Str());
    return keys;
}

// The outputs follow the maps' iteration order, so taking nodes from the arena must not change it.
TEST(IndexNodeAllocator, MapIteratesInTheSameOrderAsWithTheHeap) {
    ArenaMap arenaMap(ArenaMap::allocator_type(std::make_shared<IndexNodeArena>()));
    std::unordered_map<qvUtf8String, std::shared_ptr<int>> heapMap;
    for (int i = 0; i < 50000; ++i) {
        // Ids as the projects have them, short ones inside the string and long ones outside it.
        const qvUtf8String id(i % 3 == 0 ? "9f0c2d1e-0000-4000-8000-" + std::to_string(i)
                                         : std::to_string(i * 7));
        arenaMap[id] = std::make_shared<int>(i);
        heapMap[id] = std::make_shared<int>(i);
        // Subscripting with the plain number adds a null value if the key is new. At i = 5 it adds
        // "5"; at i = 35 it finds "35", stored as 5 * 7 in an earlier round.
        if (i % 5 == 0) {
            arenaMap[qvUtf8String(std::to_string(i))];
            heapMap[qvUtf8String(std::to_string(i))];
        }
    }
    // Iteration order depends on the bucket count, so both maps must have grown alike.
    EXPECT_EQ(arenaMap.bucket_count(), heapMap.bucket_count());
    EXPECT_EQ(keysInOrder(arenaMap), keysInOrder(heapMap));
}

TEST(IndexNodeAllocator, OnlySingleSlotSizedObjectsComeFromTheArena) {
    struct Node {
        char bytes[IndexNodeArena::kSlot];
    };
    struct Big {
        char bytes[IndexNodeArena::kSlot + 1];
    };
    const auto arena = std::make_shared<IndexNodeArena>();
    IndexNodeAllocator<Node> nodes(arena);
    Node* first = nodes.allocate(1);
    Node* second = nodes.allocate(1);
    // A fresh arena hands out neighbouring slots, so the two addresses lie exactly one slot apart.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(first),
              IndexNodeArena::kSlot);
    nodes.deallocate(first, 1);

    // Bucket arrays, arrays and larger objects are the heap's, and given back to it.
    IndexNodeAllocator<Node*> buckets(nodes);
    Node** array = buckets.allocate(1);
    buckets.deallocate(array, 1);
    IndexNodeAllocator<Big> big(nodes);
    big.deallocate(big.allocate(1), 1);
    nodes.deallocate(nodes.allocate(3), 3);

    // Equality means sharing an arena, even between allocators of different value types.
    EXPECT_TRUE(buckets == nodes);
    EXPECT_FALSE(IndexNodeAllocator<Node>() == nodes);
}

TEST(IndexNodeAllocator, MapKeepsItsArenaAliveAndCopiesShareIt) {
    auto arena = std::make_shared<IndexNodeArena>();
    ArenaMap map{ArenaMap::allocator_type(arena)};
    arena.reset();
    for (int i = 0; i < 1000; ++i)
        map[qvUtf8String(std::to_string(i))] = std::make_shared<int>(i);
    const ArenaMap copy = map;
    // The copy's nodes lie in the same arena, and emptying the source map must leave them intact.
    map.clear();
    EXPECT_EQ(copy.size(), 1000u);
    EXPECT_EQ(*copy.at(qvUtf8String("999")), 999);
    EXPECT_TRUE(copy.get_allocator() == map.get_allocator());

    ArenaMap onHeap;
    onHeap[qvUtf8String("1")] = nullptr;
    EXPECT_EQ(onHeap.get_allocator().arena(), nullptr);
}

} // namespace
