/*
 * Takes the calling thread's kernel id from gettid(), widened to 64 bits.
 */
#include "Platform/qvThreadId.h"

#include <unistd.h>

uint64_t qvThreadId::current() {
    return static_cast<uint64_t>(gettid());
}
