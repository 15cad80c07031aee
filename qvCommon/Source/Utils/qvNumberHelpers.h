#pragma once

#include <cstddef>
#include <cstdint>

// The smaller or larger of two values of one width.
inline int int_min(int a, int b) {
    return a < b ? a : b;
}
inline int int_max(int a, int b) {
    return a > b ? a : b;
}
inline size_t st_min(size_t a, size_t b) {
    return a < b ? a : b;
}
inline size_t st_max(size_t a, size_t b) {
    return a > b ? a : b;
}
inline int64_t s64_min(int64_t a, int64_t b) {
    return a < b ? a : b;
}
inline int64_t s64_max(int64_t a, int64_t b) {
    return a > b ? a : b;
}
inline uint64_t u64_min(uint64_t a, uint64_t b) {
    return a < b ? a : b;
}
inline uint64_t u64_max(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

// Kept for callers that key on it: the hash is the first value itself.
inline int wexo_lame_hash(int a, int b) {
    return a;
}
