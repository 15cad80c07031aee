/*
 * Converts bytes to Base64 text and back through one alphabet and a reverse table built from it at
 * compile time. Callers size the output with the matching length helper first, since the coders
 * check no capacity. Both decoding functions measure the input by the same run of alphabet
 * symbols, so they agree on where it ends.
 */
#include "Utils/qvBase64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotInAlphabet = 64;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = kNotInAlphabet;
    }
    for (uint8_t i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

uint8_t sextet(char c) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    return kDecodeTable[static_cast<unsigned char>(c)];
}

size_t alphabetRunLength(const char* encoded) {
    size_t n = 0;
    // The terminating zero is outside the alphabet and so ends the run, as does "=".
    while (sextet(encoded[n]) != kNotInAlphabet) {
        ++n;
    }
    return n;
}

} // namespace

size_t Base64encode_len(size_t length) {
    return (length + 2) / 3 * 4 + 1;
}

size_t Base64encode(char* encoded, const char* data, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    char* out = encoded;
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        const uint32_t group =
            (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
        *out++ = kAlphabet[(group >> 18) & 0x3F];
        *out++ = kAlphabet[(group >> 12) & 0x3F];
        *out++ = left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *out++ = left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    *out++ = '\0';
    return static_cast<size_t>(out - encoded);
}

size_t Base64decode_len(const char* encoded) {
    // An upper bound: "YQ==" has two symbols and gives 4, though decoding writes one byte and the
    // zero.
    return (alphabetRunLength(encoded) + 3) / 4 * 3 + 1;
}

size_t Base64decode(char* decoded, const char* encoded) {
    const size_t symbols = alphabetRunLength(encoded);
    size_t written = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (size_t i = 0; i < symbols; ++i) {
        bits = (bits << 6) | sextet(encoded[i]);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            // For "YQ", 24 and 16 make twelve bits; the upper eight are 97, "a", and the last four
            // are dropped.
            decoded[written++] = static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    decoded[written] = '\0';
    return written;
}
