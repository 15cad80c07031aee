#include "FileSystem/qvCaseFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace {

// NFKC with full case folding; none only where ICU lacks its data.
const icu::Normalizer2* looseNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

bool isUtf8(const std::string& text) {
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 c = 0;
        U8_NEXT(bytesOf(text), offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

icu::UnicodeString decoded(const std::string& name) {
    if (isUtf8(name))
        return icu::UnicodeString::fromUTF8(name);
    icu::UnicodeString text;
    for (const unsigned char byte : name)
        text.append(static_cast<UChar>(byte));
    return text;
}

// Every letter that a lower-case, upper-case or folding map of a file system may join with it, as one: case
// folding alone keeps dotless ı apart from I, which upper-casing joins.
icu::UnicodeString joinedLetters(const icu::UnicodeString& text) {
    icu::UnicodeString joined;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 lower = u_foldCase(u_tolower(text.char32At(i)), U_FOLD_CASE_DEFAULT);
        joined.append(u_foldCase(u_toupper(lower), U_FOLD_CASE_DEFAULT));
    }
    return joined;
}

// Whether the text may be cut before offset: a letter starts there that normalisation never joins with the
// text before it.
bool cutsCleanly(const std::string& text, int32_t offset) {
    const int32_t length = static_cast<int32_t>(text.size());
    if (offset >= length)
        return true;
    if (U8_IS_TRAIL(bytesOf(text)[offset]))
        return false;
    UChar32 c = 0;
    U8_NEXT(bytesOf(text), offset, length, c);
    const icu::Normalizer2* normalizer = looseNormalizer();
    return normalizer == nullptr || normalizer->hasBoundaryBefore(c);
}

// The length of the text the two names share at their start, cut cleanly in both.
int32_t sharedStart(const std::string& name, const std::string& other) {
    const size_t shortest = std::min(name.size(), other.size());
    auto start = static_cast<int32_t>(
        std::mismatch(name.begin(), name.begin() + shortest, other.begin()).first - name.begin());
    while (start > 0 && !(cutsCleanly(name, start) && cutsCleanly(other, start)))
        U8_BACK_1(bytesOf(name), 0, start);
    return start;
}

// Where the text the two names share at their end begins in name, cut cleanly, and not before from.
int32_t sharedEnd(const std::string& name, const std::string& other, int32_t from) {
    const size_t shortest = std::min(name.size(), other.size());
    const auto shared = static_cast<int32_t>(
        std::mismatch(name.rbegin(), name.rbegin() + (shortest - from), other.rbegin()).first -
        name.rbegin());
    auto end = static_cast<int32_t>(name.size()) - shared;
    while (!cutsCleanly(name, end))
        U8_FWD_1(bytesOf(name), end, static_cast<int32_t>(name.size()));
    return end;
}

} // namespace

std::string qvCaseFolding::loose(const std::string& name) {
    icu::UnicodeString text = decoded(name);
    if (const icu::Normalizer2* normalizer = looseNormalizer()) {
        UErrorCode status = U_ZERO_ERROR;
        text = normalizer->normalize(text, status);
    }
    std::string folded;
    return joinedLetters(text).toUTF8String(folded);
}

std::pair<std::string, std::string> qvCaseFolding::differingParts(const std::string& name,
                                                                  const std::string& other) {
    if (!isUtf8(name) || !isUtf8(other))
        return {name, other};
    const int32_t start = sharedStart(name, other);
    const size_t end = name.size() - static_cast<size_t>(sharedEnd(name, other, start));
    return {name.substr(start, name.size() - end - start), other.substr(start, other.size() - end - start)};
}
