#include "FileSystem/qvCaseFolding.h"

#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>
#include <utility>

namespace {

std::string utf8(UChar32 c) {
    std::string text;
    return icu::UnicodeString(c).toUTF8String(text);
}

// Whatever a file system that ignores case joins by one letter's upper or lower case (exFAT's and NTFS's
// up-case tables, FAT's code pages), or by normalisation, has one loose text. Dotted İ lowers to i alone:
// no such file system joins the two.
TEST(qvCaseFolding, TheLooseTextJoinsEveryLetterWithItsCaseAndNormalForms) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (UChar32 c = 0x20; c <= 0x10FFFF; ++c) {
        if (c == 0x130 || (c >= 0xD800 && c <= 0xDFFF) || u_charType(c) == U_UNASSIGNED)
            continue;
        const std::string loose = qvCaseFolding::loose(utf8(c));
        EXPECT_EQ(qvCaseFolding::loose(utf8(u_toupper(c))), loose) << std::hex << c;
        EXPECT_EQ(qvCaseFolding::loose(utf8(u_tolower(c))), loose) << std::hex << c;
        std::string decomposed;
        nfd->normalize(icu::UnicodeString(c), status).toUTF8String(decomposed);
        EXPECT_EQ(qvCaseFolding::loose(decomposed), loose) << std::hex << c;
    }
}

TEST(qvCaseFolding, NamesThatMayBeOneHaveOneLooseText) {
    const struct {
        std::string name;
        std::string other;
        bool joined;
    } cases[] = {
        {"clip.mov", "CLIP.MOV", true},
        {"Maße.mov", "MASSE.mov", true},
        {"ışık.mov", "IŞIK.mov", true},
        {"ﬁlm.mov", "FILM.mov", true},
        {"Ǆ", "ǅ", true},
        // Read one byte a letter: é and É in Latin-1.
        {"caf\xe9.mov", "CAF\xc9.MOV", true},
        {"caf\xe9.mov", "café.mov", true},
        {"clip.mov", "clip.mov.xmp", false},
        {"a\xff", "a\xfe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvCaseFolding::loose(c.name) == qvCaseFolding::loose(c.other), c.joined)
            << c.name << " / " << c.other;
    }
}

TEST(qvCaseFolding, TwoNamesDifferInTheirPartsBetweenWhatTheyShare) {
    const struct {
        std::string name;
        std::string other;
        std::pair<std::string, std::string> parts;
    } cases[] = {
        {"Maße.mov", "MASSE.mov", {"aße", "ASSE"}},
        {"clip0001.mov", "CLIP0001.mov", {"clip", "CLIP"}},
        {"clip.mov", "CLIP.MOV", {"clip.mov", "CLIP.MOV"}},
        {"x.mov", "x.mov", {"", ""}},
        {"x.mov", "x.mov.xmp", {"", ".xmp"}},
        // Whole letters: é and è share their first byte.
        {"café", "cafè", {"é", "è"}},
        // A combining accent stays with its letter, at the start or the end of what is shared.
        {"xe\u0301", "xe\u0300", {"e\u0301", "e\u0300"}},
        {"A\u0301", "a\u0301", {"A\u0301", "a\u0301"}},
        {"Ae\u0301", "ae\u0301", {"A", "a"}},
        // Names that are not UTF-8 stay whole.
        {"ab\xff", "aB\xff", {"ab\xff", "aB\xff"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvCaseFolding::differingParts(c.name, c.other), c.parts) << c.name << " / " << c.other;
}

} // namespace
