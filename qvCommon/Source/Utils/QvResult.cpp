#include "Utils/QvResult.h"

#include <algorithm>
#include <cstring>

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
    message.fill('\0');
    std::memcpy(message.data(), text.data(), std::min(text.size(), kMessageSize));
}
