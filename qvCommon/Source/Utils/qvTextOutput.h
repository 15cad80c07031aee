#pragma once

#include "String/qvUtf8String.h"

#include <cstdarg>

// printf-style texts from a wide format: the format is taken as UTF-8, the result is cut to 1023
// bytes.
qvUtf8String VariadicToQvString(const wchar_t* format, ...);
qvUtf8String VariadicToQvStringV(const wchar_t* format, va_list arguments);

// The formatted text, also written with a line break to standard output.
qvUtf8String OutputLog(const wchar_t* format, ...);
// The text, also written with a line break to standard output.
qvUtf8String OutputLog(const qvUtf8String& text);
// Development output is off in this product: prints nothing, returns an empty text.
qvUtf8String OutputLogIfDevMode(const wchar_t* format, ...);
