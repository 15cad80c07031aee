#pragma once

#include <array>
#include <string>
#include <string_view>

// The status record returned by value: all zero means success. A message longer than kMessageSize bytes
// is cut at the last UTF-8 character boundary that fits.
class QvResult {
public:
    static constexpr size_t kMessageSize = 256;

    bool isError = false;
    bool isWarning = false;
    std::array<char, kMessageSize> message{};

    static QvResult success() { return QvResult(); }
    static QvResult error(std::string_view text);
    static QvResult warning(std::string_view text);

    // A failure overwrites the message of an earlier one. A message longer than kMessageSize bytes is
    // cut to the whole UTF-8 characters that fit.
    void setError(std::string_view text);
    void setWarning(std::string_view text);
    // The message up to its first NUL, at most kMessageSize bytes.
    std::string messageText() const;
    bool isSuccess() const { return !isError && !isWarning; }

private:
    void setMessage(std::string_view text);
};
