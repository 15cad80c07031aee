#pragma once

#include "String/qvUtf8String.h"

#include <cstddef>
#include <cstdint>

// Fixed-size character buffers as the SDKs hand them over. Every copy leaves the destination
// zero-terminated; a destination of size 0 is left alone.

// n zero bytes.
void CharNull(char* buffer, size_t n);
// Copies min(srcLen, dstLen - 1) bytes and zero-fills the rest of dst.
void CharCopyChar(const char* src, size_t srcLen, char* dst, size_t dstLen);
// The same with the bytes of a text.
void qvStringCopyChar(const qvUtf8String& text, char* dst, size_t dstLen);
// Copies at most dstLen - 1 bytes of a zero-terminated text and terminates them; returns the
// source length.
size_t CopyStrCharToCharArray(const char* src, char* dst, size_t dstLen);
// A zero-terminated UTF-16 text as UTF-8.
qvUtf8String UTF16UShorttoQvString(const uint16_t* text);
