/*
 * Formats printf-style messages and passes them to a process-wide callback, and forwards progress
 * fractions to another; an empty callback turns either call into a no-op.
 */
#include "fftrim/TrimmerCallbacks.h"

namespace Trimmer {

ProgressCallback OnProgress;
MessageCallback OnMessage = [](LogLevel level, const std::string& text) { StdOutText(level, text); };

void Message(LogLevel level, const char* fmt, ...) {
    if (!OnMessage) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);
    OnMessage(level, text);
}

void Progress(int phase, float fraction) {
    if (OnProgress) {
        OnProgress(phase, fraction);
    }
}

} // namespace Trimmer
