#pragma once

#include "fftrim/Exception.h"

// An Exception that names the source file, line and function of its throw site.
class Exception2 : public Exception {
public:
    Exception2(const char* file, int line, const char* function, const char* fmt, ...)
        __attribute__((format(printf, 5, 6)));
    Exception2(const char* file, int line, const char* function, int averror, const char* fmt, ...)
        __attribute__((format(printf, 6, 7)));

private:
    void setPlace(const char* file, int line, const char* function);
};
