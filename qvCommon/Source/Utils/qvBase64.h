#pragma once

#include <cstddef>

// Base64 of RFC 4648 (standard alphabet, "=" padding) over byte buffers. The length helpers count
// a terminating zero, which the coders write.

size_t Base64encode_len(size_t length);
// Encodes length bytes; returns the bytes written, the terminating zero included.
size_t Base64encode(char* encoded, const char* data, size_t length);
size_t Base64decode_len(const char* encoded);
// Decodes up to the first byte outside the alphabet; returns the decoded byte count.
size_t Base64decode(char* decoded, const char* encoded);
