#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Storage for the index maps' nodes: a node is a cache line of its own, next to the nodes made
// before it, and all of them go at once with the arena. A map lookup then touches fewer lines and
// dropping an index frees a few large blocks instead of one block per node.
class IndexNodeArena {
public:
    static constexpr size_t kSlot = 64;

    IndexNodeArena() = default;
    IndexNodeArena(const IndexNodeArena&) = delete;
    IndexNodeArena& operator=(const IndexNodeArena&) = delete;

    // One slot of kSlot bytes, aligned to kSlot.
    void* slot();

private:
    struct FreeBlock {
        void operator()(std::byte* block) const;
    };

    std::vector<std::unique_ptr<std::byte, FreeBlock>> m_blocks;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
};
