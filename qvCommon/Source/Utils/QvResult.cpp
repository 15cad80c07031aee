/*
 * Fills status records whose text sits in a fixed array. Each setter writes both flags and then
 * replaces the message, cut by cutLength. A text that fills the array has no terminating NUL, so
 * messageText also stops at the array's end.
 */
#include "Utils/QvResult.h"

#include "String/qvUtf8String.h"

#include <algorithm>
#include <cstring>

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most limit bytes of text, never ending inside a UTF-8 character; bytes that are not UTF-8 are
// cut as bytes.
size_t cutLength(std::string_view text, size_t limit) {
    if (text.size() <= limit || !isContinuationByte(text[limit]))
        return std::min(text.size(), limit);
    size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && isContinuationByte(text[lead]))
        --lead;
    // With limit 256 and a three-byte character starting at 255, lead steps back from 256 to 255;
    // 3 > 1, so the cut falls at 255.
    return qvUtf8String::CharSize(&text[lead]) > limit - lead ? lead : limit;
}

} // namespace

QvResult QvResult::error(std::string_view text) {
    QvResult r;
    r.setError(text);
    return r;
}

QvResult QvResult::warning(std::string_view text) {
    QvResult r;
    r.setWarning(text);
    return r;
}

void QvResult::setError(std::string_view text) {
    isError = true;
    isWarning = false;
    setMessage(text);
}

void QvResult::setWarning(std::string_view text) {
    isError = false;
    isWarning = true;
    setMessage(text);
}

std::string QvResult::messageText() const {
    const char* begin = message.data();
    const char* end = std::find(begin, begin + kMessageSize, '\0');
    return std::string(begin, end);
}

void QvResult::setMessage(std::string_view text) {
    // Clears the tail of a longer earlier message, which messageText would otherwise append to a
    // shorter one.
    message.fill('\0');
    std::memcpy(message.data(), text.data(), cutLength(text, kMessageSize));
}
