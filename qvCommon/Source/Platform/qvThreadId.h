#pragma once

#include <cstdint>

// The calling thread's system-wide id, as the log lines show it.
class qvThreadId {
public:
    static uint64_t current();
};
