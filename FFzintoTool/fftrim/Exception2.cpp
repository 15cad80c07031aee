/*
 * Builds the thrown message in a fixed order: the caller's formatted text, then FFmpeg's error
 * text if a code was given, then the throw site.
 */
#include "fftrim/Exception2.h"

#include "fftrim/Messages.h"

Exception2::Exception2(const char* file, int line, const char* function, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    message = FormatV(fmt, args);
    va_end(args);
    setPlace(file, line, function);
}

Exception2::Exception2(const char* file, int line, const char* function, int averror, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    message = FormatV(fmt, args);
    va_end(args);
    // Runs after message is assigned, since the assignment would discard text appended earlier.
    appendAvError(averror);
    setPlace(file, line, function);
}

void Exception2::setPlace(const char* sourceFile, int sourceLine, const char* sourceFunction) {
    file = getFileName(sourceFile);
    line = sourceLine;
    function = sourceFunction;
}
