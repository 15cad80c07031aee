#pragma once

#include "PrProjXML/Index/IndexNodeArena.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// Allocator of the index maps: single nodes small enough for a slot come from the shared arena, and
// are given back with it; bucket arrays and anything else use the heap. A default-made allocator has
// no arena and uses the heap for everything.
template <typename T>
class IndexNodeAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    IndexNodeAllocator() = default;
    explicit IndexNodeAllocator(std::shared_ptr<IndexNodeArena> arena) : m_arena(std::move(arena)) {}
    template <typename U>
    IndexNodeAllocator(const IndexNodeAllocator<U>& other) : m_arena(other.arena()) {}

    T* allocate(size_t n) {
        if (fromArena(n))
            return static_cast<T*>(m_arena->slot());
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, size_t n) {
        if (!fromArena(n))
            std::allocator<T>().deallocate(p, n);
    }

    const std::shared_ptr<IndexNodeArena>& arena() const { return m_arena; }

    template <typename U>
    bool operator==(const IndexNodeAllocator<U>& other) const {
        return m_arena == other.arena();
    }

private:
    bool fromArena(size_t n) const {
        return m_arena && n == 1 && !std::is_pointer_v<T> && sizeof(T) <= IndexNodeArena::kSlot &&
               alignof(T) <= IndexNodeArena::kSlot;
    }

    std::shared_ptr<IndexNodeArena> m_arena;
};
