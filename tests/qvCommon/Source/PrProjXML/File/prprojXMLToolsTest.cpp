/*
 * Pins down the small text helpers used on project XML: cutting a value out of a line, converting
 * it to a type, replacing text, reading keyframe lists, handling entities and normalising media
 * paths. Most tests run a table of cases and name the failing input. Several helpers change their
 * argument in place or report bad values only through the log, so the tests check the argument and
 * the captured messages as well as the return value.
 */
#include "PrProjXML/File/prprojXMLTools.h"

#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The end marker is searched for only after the start marker, so in </Name>x<Name>abc the earlier
// closing tag does not count and the result is empty. Bytes that are not valid UTF-8 come through
// unchanged.
TEST(prprojXMLTools, GetStringBetweenCutsFirstValueAfterStartMarker) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* expected;
    } cases[] = {
        {"<Name>abc</Name>", "<Name>", "</Name>", "abc"},
        {"<Name>abc", "<Name>", "</Name>", ""},
        {"abc</Name>", "<Name>", "</Name>", ""},
        {"<Name></Name>", "<Name>", "</Name>", ""},
        {"</Name>x<Name>abc", "<Name>", "</Name>", ""},
        {"<a>1</a><a>2</a>", "<a>", "</a>", "1"},
        {"\t<Media ObjectUID=\"6d5d-9ded\" ClassID=\"7a5c\">", "ObjectUID=\"", "\" ", "6d5d-9ded"},
        {"<Title>Caf\xc3\xa9 \xe2\x80\x94 take</Title>", "<Title>", "</Title>",
         "Caf\xc3\xa9 \xe2\x80\x94 take"},
        {"<Title>\xff\xfe raw</Title>", "<Title>", "</Title>", "\xff\xfe raw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prprojXMLTools::getStringBetween(c.text, c.start, c.end).Str(), c.expected) << c.text;
}

// An empty value counts as not found: the function returns false, and the output string or vector
// keeps what it had.
TEST(prprojXMLTools, CheckTagSimpleValueAndVectorIgnoreEmptyValues) {
    qvUtf8String out = "kept";
    EXPECT_FALSE(prprojXMLTools::checkTagSimpleValue("<Name></Name>", "<Name>", "</Name>", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(prprojXMLTools::checkTagSimpleValue("\t\t<Name>A</Name>", "<Name>", "</Name>", out));
    EXPECT_EQ(out, "A");

    std::vector<qvUtf8String> values = {"x"};
    EXPECT_FALSE(prprojXMLTools::checkTagAddValueToVector("<V></V>", "<V>", "</V>", values));
    EXPECT_TRUE(prprojXMLTools::checkTagAddValueToVector("<V>y</V>", "<V>", "</V>", values));
    EXPECT_THAT(values, ElementsAre("x", "y"));
}

// A true result means that a value stood between the tags, not that it was a number. For 12x the
// function returns true, logs an error and leaves out at its starting 7. The range is that of
// int64_t: 9223372036854775807 is accepted, one more is refused. Leading zeros are fine, a plus
// sign is not.
TEST(prprojXMLTools, CheckTagInt64AcceptsOnlyIntegersInRange) {
    struct Case {
        const char* line;
        bool found;
        int64_t expected;
        bool logged;
    } cases[] = {
        {"<Start>-5</Start>", true, -5, false},
        {"<Start>0042</Start>", true, 42, false},
        {"<Start>9223372036854775807</Start>", true, std::numeric_limits<int64_t>::max(), false},
        {"<Start>-9223372036854775808</Start>", true, std::numeric_limits<int64_t>::min(), false},
        {"<Start>9223372036854775808</Start>", true, 7, true},
        {"<Start>18446744073709551615</Start>", true, 7, true},
        {"<Start>123456789012345678901234567890</Start>", true, 7, true},
        {"<Start>12x</Start>", true, 7, true},
        {"<Start>+5</Start>", true, 7, true},
        {"<Start>1.5</Start>", true, 7, true},
        {"<Start></Start>", false, 7, false},
        {"<End>5</End>", false, 7, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the messages of one line from being counted for the
        // next.
        dmtest::LogCapture capture(QV_LOG_ERR);
        int64_t out = 7;
        EXPECT_EQ(prprojXMLTools::checkTagInt64(c.line, "<Start>", "</Start>", out), c.found) << c.line;
        EXPECT_EQ(out, c.expected) << c.line;
        const std::string message =
            std::string("Got Value after <Start> but it is not an int ! Line : ") + c.line;
        if (c.logged) {
            EXPECT_THAT(capture.messages(), ElementsAre(message));
        } else {
            EXPECT_THAT(capture.messages(), IsEmpty());
        }
    }
}

// Only the exact words true and false are converted. True and 1 are found but logged, and out
// keeps its earlier value, which is also true here, so only the log tells them from a real true.
TEST(prprojXMLTools, CheckTagBoolIsCaseSensitive) {
    struct Case {
        const char* value;
        bool found;
        bool expected;
        bool logged;
    } cases[] = {
        {"true", true, true, false}, {"false", true, false, false}, {"True", true, true, true},
        {"1", true, true, true},     {"", false, true, false},
    };
    for (const Case& c : cases) {
        dmtest::LogCapture capture(QV_LOG_ERR);
        const std::string line = std::string("<Bypass>") + c.value + "</Bypass>";
        bool out = true;
        EXPECT_EQ(prprojXMLTools::checkTagBool(line, "<Bypass>", "</Bypass>", out), c.found) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
        EXPECT_EQ(capture.messages().size(), c.logged ? 1u : 0u) << c.value;
        if (c.logged) {
            EXPECT_EQ(capture.messages()[0],
                      "Got Value after <Bypass> but it is not a boolean ! Line : " + line);
        }
    }
}

// Each request is logged, even one that replaces nothing. The search goes on after the inserted
// text: replacing a by aa turns aXa into aaXaa, whereas searching the insertion again would never
// end.
TEST(prprojXMLTools, ReplaceAllLogsEveryRequestAndResumesAfterInsertion) {
    dmtest::LogCapture capture(QV_LOG_INFO);
    qvUtf8String text = "aXa";
    EXPECT_FALSE(prprojXMLTools::ReplaceAll(text, "", "y"));
    EXPECT_EQ(text, "aXa");
    EXPECT_TRUE(prprojXMLTools::ReplaceAll(text, "a", "aa"));
    EXPECT_EQ(text, "aaXaa");
    EXPECT_FALSE(prprojXMLTools::ReplaceAll(text, "q", "r"));
    EXPECT_THAT(capture.messages(),
                ElementsAre("Replacing :  by : y", "Replacing : a by : aa", "Replacing : q by : r"));
}

// Keyframes are separated by semicolons, and the time is the part before the comma. It must be a
// finite number as a whole: 1e2 gives 100, while abc, inf, nan, the overflowing 1e999 and 12 with
// a trailing space are skipped without stopping the rest.
TEST(prprojXMLTools, KeyframeTimesSkipEmptyAndUnreadableKeyframes) {
    struct Case {
        const char* text;
        std::vector<double> expected;
    } cases[] = {
        {"100,1;abc,2;300,3;", {100, 300}}, {"", {}},      {";;", {}}, {"1e2,5", {100}}, {"-5.5,1;", {-5.5}},
        {"inf,1;nan,2;1e999,3;7,4", {7}},   {"12 ,1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prprojXMLTools::getKeyframesTimesFromStr(c.text), c.expected) << c.text;
}

// One closing semicolon is allowed, so k; still gives k. With k1;k2 or k;; the result is empty and
// the flag is set.
TEST(prprojXMLTools, KeyFrameOnlyIfUniqueOnlySetsTheFlag) {
    struct Case {
        const char* text;
        const char* expected;
        bool flagAfter;
    } cases[] = {
        {"k", "k", false}, {"k;", "k", false}, {"k1;k2", "", true},
        {"k;;", "", true}, {";", "", false},   {"", "", false},
    };
    for (const Case& c : cases) {
        bool flag = false;
        EXPECT_EQ(prprojXMLTools::getKeyFrameOnlyIfUnique(c.text, flag).Str(), c.expected) << c.text;
        EXPECT_EQ(flag, c.flagAfter) << c.text;
        // The function never clears the flag, so a caller can pass the same one through several
        // calls and learn whether any of them set it.
        bool alreadySet = true;
        prprojXMLTools::getKeyFrameOnlyIfUnique(c.text, alreadySet);
        EXPECT_TRUE(alreadySet) << c.text;
    }
}

// The ampersand comes first in both directions. Encoding therefore leaves the ampersands of its
// own &lt; and &gt; alone, while decoding turns &amp;lt; into &lt; and then into <. Encoding text
// that is already encoded adds another level, and quote, apostrophe and numeric entities are not
// decoded.
TEST(prprojXMLTools, EntitiesDecodeAndEncodeInKeyOrder) {
    struct Case {
        const char* text;
        const char* decoded;
        const char* encoded;
    } cases[] = {
        {"a&b<c>", "a&b<c>", "a&amp;b&lt;c&gt;"},
        {"&amp;lt;", "<", "&amp;amp;lt;"},
        {"&quot;&apos;&#38;", "&quot;&apos;&#38;", "&amp;quot;&amp;apos;&amp;#38;"},
        {"x&lt;y&gt;z", "x<y>z", "x&amp;lt;y&amp;gt;z"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        qvUtf8String decoded = c.text;
        prprojXMLTools::decodeHTML(decoded);
        EXPECT_EQ(decoded.Str(), c.decoded) << c.text;
        qvUtf8String encoded = c.text;
        prprojXMLTools::encodeHTML(encoded);
        EXPECT_EQ(encoded.Str(), c.encoded) << c.text;
    }
}

// Backslashes become slashes, &amp; is decoded, and each .. is removed together with the component
// before it: /a/b/c/../../d loses c, then b, and gives /a/d. A leading .. with nothing before it
// stays, but a second one takes the first as its parent, so ..\..\Downloads becomes Downloads.
// Dots inside a name and single . components are kept.
TEST(prprojXMLTools, ProcessMediaPathNormalisesPaths) {
    struct Case {
        const char* path;
        bool emptyIfInteger;
        const char* expected;
    } cases[] = {
        {"12345", true, ""},
        {"-12", true, ""},
        {"12345", false, "12345"},
        {"C:\\Media\\clip.mov", true, "C:/Media/clip.mov"},
        {"/Volumes/A/B/../clip.mov", true, "/Volumes/A/clip.mov"},
        {"/../clip.mov", true, "clip.mov"},
        {"a/..", true, ""},
        {"../clip.mov", true, "../clip.mov"},
        {"a/../..", true, ".."},
        {"/a/b/c/../../d", true, "/a/d"},
        {"/a/././b", true, "/a/./b"},
        {"/Vol/take..2/clip..mov", true, "/Vol/take..2/clip..mov"},
        {"/Media/A&amp;B.mov", true, "/Media/A&B.mov"},
        {"..\\..\\Downloads\\1. TEASER.mp4", true, "Downloads/1. TEASER.mp4"},
        {"/Vol/Caf\xc3\xa9/x/../clip.mov", true, "/Vol/Caf\xc3\xa9/clip.mov"},
        {"/Vol/\xff\xfe/x/../clip.mov", true, "/Vol/\xff\xfe/clip.mov"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        qvUtf8String path = c.path;
        const qvUtf8String result = prprojXMLTools::processMediaPath(path, c.emptyIfInteger);
        EXPECT_EQ(path.Str(), c.expected) << c.path;
        // The path is changed in place and also returned, and both have to agree.
        EXPECT_EQ(result, path) << c.path;
    }
}

// Changing the separators alone gives no warning. The Before message already shows slashes for a
// path passed with backslashes, so that step comes before the removal of the parent components.
TEST(prprojXMLTools, ProcessMediaPathWarnsOnlyWhenParentComponentsWereRemoved) {
    dmtest::LogCapture capture(QV_LOG_WARN);
    qvUtf8String plain = "C:\\Media\\clip.mov";
    prprojXMLTools::processMediaPath(plain, true);
    EXPECT_THAT(capture.messages(), IsEmpty());

    qvUtf8String path = "\\Volumes\\A\\B\\..\\clip.mov";
    prprojXMLTools::processMediaPath(path, true);
    EXPECT_THAT(capture.messages(),
                ElementsAre("MediaPath need to be processed because contain ..",
                            "  - Before : /Volumes/A/B/../clip.mov", "  - After : /Volumes/A/clip.mov"));
}

// The flag chooses the separator: true gives backslashes, false gives slashes, whichever the path
// had. Special characters are encoded again, and the argument itself is changed.
TEST(prprojXMLTools, ReverseMediaPathRestoresProjectForm) {
    qvUtf8String windows = "C:/Media/a&b.mov";
    EXPECT_EQ(prprojXMLTools::reverseMediaPath(windows, true), "C:\\Media\\a&amp;b.mov");
    EXPECT_EQ(windows, "C:\\Media\\a&amp;b.mov");
    qvUtf8String mac = "\\Volumes\\A<1>.mov";
    EXPECT_EQ(prprojXMLTools::reverseMediaPath(mac, false), "/Volumes/A&lt;1&gt;.mov");
}

} // namespace
