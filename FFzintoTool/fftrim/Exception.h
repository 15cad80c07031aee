#pragma once

#include <exception>
#include <string>

// The engine's failure: a printf-formatted message, optionally followed by FFmpeg's error text, and,
// when thrown as Exception2, the place of the throw. Thrown by value, caught as Exception.
class Exception : public std::exception {
public:
    std::string message;
    // Source file name without folders; empty for a plain Exception.
    std::string file;
    int line = 0;
    std::string function;

    Exception(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    Exception(int averror, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

    // Appends " AvError: " and FFmpeg's text for the code.
    void appendAvError(int averror);
    // Prints the message at level error, with the place of the throw when it is known.
    void StdOut() const;

protected:
    Exception() = default;
};
