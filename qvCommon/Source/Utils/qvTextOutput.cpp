/*
 * Formats printf-style text through one va_list function that the variadic entry points share,
 * each pairing va_start with va_end around it.
 */
#include "Utils/qvTextOutput.h"

#include <array>
#include <cstdio>
#include <iostream>

namespace {
constexpr size_t kTextLimit = 1024;
} // namespace

qvUtf8String VariadicToQvStringV(const wchar_t* format, va_list arguments) {
    const qvUtf8String byteFormat(format);
    std::array<char, kTextLimit> buffer{};
    // The format is a byte string by now, so %s takes a char string and %ls a wide one. The call
    // uses up arguments; a caller must not read them again.
    std::vsnprintf(buffer.data(), buffer.size(), byteFormat.c_str(), arguments);
    return qvUtf8String(buffer.data());
}

qvUtf8String VariadicToQvString(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    qvUtf8String text = VariadicToQvStringV(format, arguments);
    va_end(arguments);
    return text;
}

qvUtf8String OutputLog(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    qvUtf8String text = VariadicToQvStringV(format, arguments);
    va_end(arguments);
    // Picks the overload for finished text, so a "%" in the result is printed as it is.
    return OutputLog(text);
}

qvUtf8String OutputLog(const qvUtf8String& text) {
    std::cout << text.Str() << "\n";
    return text;
}

qvUtf8String OutputLogIfDevMode(const wchar_t* format, ...) {
    return qvUtf8String();
}
