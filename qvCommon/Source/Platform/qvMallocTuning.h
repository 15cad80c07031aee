#pragma once

#include <string>

// glibc's allocator reads its settings (tunables) from the environment when a process starts. With
// huge pages for the heap, a large analysis takes a few thousand page faults instead of a hundred
// thousand.
class qvMallocTuning {
public:
    // The GLIBC_TUNABLES value that asks for huge heap pages on top of `current` (null when unset);
    // empty when `current` already sets that tunable, which the user's value then decides.
    static std::string tunablesWithHugePages(const char* current);
    // Starts the program again in this process with huge heap pages, unless GLIBC_TUNABLES already sets
    // that tunable; returns only when nothing was restarted (the environment is then as it was).
    static void restartWithHugePages(char** argv);
};
