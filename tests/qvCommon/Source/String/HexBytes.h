#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Byte strings written in hexadecimal ("61 C3 A9"), and back, for readable test tables.
namespace hexbytes {

inline std::string H(const std::string& hex) {
    std::string out;
    std::istringstream in(hex);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<char>(std::strtoul(byte.c_str(), nullptr, 16)));
    return out;
}

inline std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty())
            out.push_back(' ');
        out += buf;
    }
    return out;
}

inline std::string Hex(const std::vector<unsigned char>& bytes) {
    return Hex(std::string(bytes.begin(), bytes.end()));
}

// The hex text of `hex` as Hex writes it: upper case, one blank between bytes.
inline std::string N(const char* hex) {
    return Hex(H(hex));
}

// A string holding the bytes written in `hex`.
inline qvUtf8String U(const char* hex) {
    return qvUtf8String(H(hex));
}

inline constexpr uint64_t npos = qvUtf8String::npos;

} // namespace hexbytes
