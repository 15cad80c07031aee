/*
 * Formats text and passes it to FFmpeg's logger. StdOut and StdOutText both end in StdOutV, which
 * maps the level and adds the line end, while FormatV builds strings for callers that need the
 * text itself. StdOutCurrentException rethrows the exception being handled to sort it by type,
 * then logs the place of its caller.
 */
#include "fftrim/Messages.h"

#include "fftrim/Exception.h"

#include <cstring>
#include <exception>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace {

constexpr size_t kAvErrorSize = 64;

int avLevel(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return AV_LOG_INFO;
    case LogLevel::Warning:
        return AV_LOG_WARNING;
    default:
        return AV_LOG_ERROR;
    }
}

// A level outside the three is announced and then printed as an error.
int checkedAvLevel(LogLevel level) {
    const int value = static_cast<int>(level);
    if (value < 0 || value > 2) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown LogLevel: %i\r\n", value);
    }
    return avLevel(level);
}

} // namespace

std::string FormatV(const char* fmt, va_list args) {
    // Measuring consumes an argument list, so it works on a copy and args stays fresh for the
    // second pass.
    va_list measure;
    va_copy(measure, args);
    const int size = vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    // Zero is an empty text and a negative size a formatting error; both give an empty string.
    if (size <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(size), '\0');
    // The size counts the terminator: 5 characters need 6, the last landing on the string's own
    // terminator.
    vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = FormatV(fmt, args);
    va_end(args);
    return text;
}

void StdOutV(LogLevel level, const char* fmt, va_list args) {
    const int avLevelValue = checkedAvLevel(level);
    const std::string format = std::string(fmt) + "\r\n";
    av_vlog(nullptr, avLevelValue, format.c_str(), args);
}

void StdOut(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    StdOutV(level, fmt, args);
    va_end(args);
}

void StdOutText(LogLevel level, const std::string& text) {
    StdOut(level, "%s", text.c_str());
}

std::string GetAvError(int averror) {
    char text[kAvErrorSize] = {};
    // For an unknown code av_strerror fails but still writes a generic text, which is dropped
    // here.
    if (av_strerror(averror, text, sizeof text) < 0) {
        return "-no description found-";
    }
    return text;
}

const char* getFileName(const char* path) {
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        slash = strrchr(path, '\\');
    }
    return slash == nullptr ? path : slash + 1;
}

void StdOutCurrentException(const char* file, int line, const char* function, const char* fmt, ...) {
    const std::exception_ptr current = std::current_exception();
    // Rethrowing lets the handlers select by type. Exception must come before its base
    // std::exception, or its recorded place would not be printed.
    try {
        if (current) {
            std::rethrow_exception(current);
        }
        StdOutText(LogLevel::Error, "Exception of unknown type.");
    } catch (const Exception& e) {
        e.StdOut();
    } catch (const std::exception& e) {
        StdOutText(LogLevel::Error, e.what());
    } catch (...) {
        StdOutText(LogLevel::Error, "Exception of unknown type.");
    }
    std::string extra;
    // A null fmt means no extra text; the place is still printed.
    if (fmt != nullptr) {
        va_list args;
        va_start(args, fmt);
        extra = FormatV(fmt, args);
        va_end(args);
    }
    StdOut(LogLevel::Error, " => %s\r\n[%s, %i, %s()]", extra.c_str(), getFileName(file), line, function);
}

const char* textOrNull(const char* text) {
    return text == nullptr ? "(null)" : text;
}
