// Preloaded into a program under test (test support, not the product): getrandom answers its n-th call,
// counted from 0, with the byte n in every place, so that the names a program makes from random bytes can
// be told in advance.

#include <atomic>
#include <cstring>
#include <sys/types.h>

namespace {

std::atomic<unsigned> g_calls{0};

} // namespace

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
    std::memset(buffer, static_cast<int>(g_calls++ & 0xff), length);
    return static_cast<ssize_t>(length);
}
