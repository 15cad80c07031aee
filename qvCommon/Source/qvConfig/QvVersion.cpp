/*
 * Builds the version text once as UTF-8 and derives the wide form from it, so the two cannot
 * differ.
 */
#include "qvConfig/QvVersion.h"

#include <string>

namespace {

std::string number(uint8_t value) {
    return std::to_string(static_cast<unsigned>(value));
}

} // namespace

qvUtf8String QvVersion::toString() const {
    std::string text;
    if (major == kUnknownMajor) {
        text = "Unknown Version. Infos : " + number(minor) + "." + number(patch);
    } else {
        text = number(major) + "." + number(minor) + "." + number(patch);
    }
    if (beta != 0) {
        text += ".beta" + number(beta);
    }
    return qvUtf8String(std::move(text));
}

std::wstring QvVersion::toWstring() const {
    const qvUtf8String text = toString();
    const std::string& bytes = text.Str();
    std::wstring wide;
    wide.reserve(bytes.size());
    for (char byte : bytes) {
        // Going through unsigned char avoids sign extension; the text is digits and ASCII letters,
        // so one byte is one character.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return wide;
}
