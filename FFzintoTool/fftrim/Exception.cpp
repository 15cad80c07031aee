/*
 * Builds an error's message from a printf-style format, with FFmpeg's text for an error code
 * appended where one is given, and prints it, adding the source position only when a file name is
 * set.
 */
#include "fftrim/Exception.h"

#include "fftrim/Messages.h"

Exception::Exception(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    message = FormatV(fmt, args);
    va_end(args);
}

Exception::Exception(int averror, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    message = FormatV(fmt, args);
    va_end(args);
    appendAvError(averror);
}

void Exception::appendAvError(int averror) {
    message += " AvError: " + GetAvError(averror);
}

void Exception::StdOut() const {
    if (file.empty()) {
        StdOutText(LogLevel::Error, message);
        return;
    }
    ::StdOut(LogLevel::Error, "%s\r\n[%s, %i, %s()]", message.c_str(), file.c_str(), line, function.c_str());
}
