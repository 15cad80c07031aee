#pragma once

#include <string>

// Loading a shared library maps its file and runs its code in the process that loads it: a cut or
// damaged file can make the loader fault and kill that process, and a FIFO blocks it. The probe tells
// beforehand whether a load is safe.
class qvModuleProbe {
public:
    // Whether path names a regular file (links followed) that a child process loaded and ended normally
    // with; a child killed by a signal, or whose load failed, means no.
    static bool loadsSafely(const std::string& path);
};
