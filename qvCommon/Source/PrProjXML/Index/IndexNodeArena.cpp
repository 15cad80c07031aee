#include "PrProjXML/Index/IndexNodeArena.h"

#include <cstdlib>
#include <new>

namespace {

// A small project's index stays small; a large one soon gets blocks large enough to be few, which the
// heap backs with huge pages when it can.
constexpr size_t kFirstBlockBytes = size_t{64} << 10;
constexpr size_t kLargestBlockBytes = size_t{4} << 20;

// Each block twice the one before, up to the largest.
size_t blockBytes(size_t blocksMade) {
    size_t bytes = kFirstBlockBytes;
    for (size_t i = 0; i < blocksMade && bytes < kLargestBlockBytes; ++i)
        bytes *= 2;
    return bytes;
}

} // namespace

void IndexNodeArena::FreeBlock::operator()(std::byte* block) const {
    std::free(block);
}

void* IndexNodeArena::slot() {
    if (m_next == m_end) {
        const size_t bytes = blockBytes(m_blocks.size());
        void* block = std::aligned_alloc(kSlot, bytes);
        if (!block)
            throw std::bad_alloc();
        m_blocks.emplace_back(static_cast<std::byte*>(block));
        m_next = static_cast<std::byte*>(block);
        m_end = m_next + bytes;
    }
    void* at = m_next;
    m_next += kSlot;
    return at;
}
