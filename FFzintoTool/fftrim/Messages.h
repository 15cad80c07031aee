#pragma once

#include <cstdarg>
#include <string>

// The engine's message levels, printed at FFmpeg's info (32), warning (24) and error (16) levels.
enum class LogLevel : int { Info = 0, Warning = 1, Error = 2 };

// printf-style formatting into a string of exactly the needed length.
std::string FormatV(const char* fmt, va_list args);
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// One message through FFmpeg's logger (no log context), "\r\n" appended.
void StdOutV(LogLevel level, const char* fmt, va_list args);
void StdOut(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// An already formatted text, printed as it is and never used as a format.
void StdOutText(LogLevel level, const std::string& text);

// FFmpeg's text for an error code, or "-no description found-".
std::string GetAvError(int averror);

// The part of a path after its last "/", else after its last backslash, else the whole path.
const char* getFileName(const char* path);

// Inside a handler: prints the exception being handled, then " => " with the formatted extra text
// and the place of the call.
void StdOutCurrentException(const char* file, int line, const char* function, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// What a "%s" receives for a text that may be absent.
const char* textOrNull(const char* text);
