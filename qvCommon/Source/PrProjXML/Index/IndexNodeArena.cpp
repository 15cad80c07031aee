#include "PrProjXML/Index/IndexNodeArena.h"

#include <cstdlib>
#include <new>

namespace {

// Large enough that the blocks are few; the heap backs them with huge pages when it can.
constexpr size_t kBlockBytes = size_t{4} << 20;

} // namespace

void IndexNodeArena::FreeBlock::operator()(std::byte* block) const {
    std::free(block);
}

void* IndexNodeArena::slot() {
    if (m_next == m_end) {
        void* block = std::aligned_alloc(kSlot, kBlockBytes);
        if (!block)
            throw std::bad_alloc();
        m_blocks.emplace_back(static_cast<std::byte*>(block));
        m_next = static_cast<std::byte*>(block);
        m_end = m_next + kBlockBytes;
    }
    void* at = m_next;
    m_next += kSlot;
    return at;
}
