#pragma once

#include <chrono>
#include <string>

// Loading a shared library maps its file and runs its code in the process that loads it: a cut or
// damaged file can make the loader fault and kill that process, a FIFO blocks it, and so does a module
// whose own start-up never ends. The probe tells beforehand whether a load is safe.
class qvModuleProbe {
public:
    // A vendor SDK loads within a few seconds even from a slow disk; one that takes longer is not waited for.
    static constexpr std::chrono::seconds kLoadTimeLimit{10};

    // Whether path names a regular file (links followed) that a child process loaded and ended normally
    // with within limit; a child killed by a signal, whose load failed, or still loading at the limit
    // (then killed), means no. The child also ends when the thread that started it ends.
    static bool loadsSafely(const std::string& path, std::chrono::milliseconds limit = kLoadTimeLimit);
};
