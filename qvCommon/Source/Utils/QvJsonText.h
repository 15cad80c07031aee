#pragma once

#include "Utils/QvJsonFileStream.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <string_view>

// JSON text in and out, for every JSON reader and writer of the process.
//
// Reading refuses what would otherwise be read wrongly or exhaust the stack: a NUL byte anywhere in the
// text or in a decoded string or key (a path "p.prproj\u0000.bak" must never name "p.prproj"), nesting
// deeper than kMaxDepth, and a number beyond the double range. Integers that fit 64 bits keep their
// integer representation; every other number is the correctly rounded double of its text, read in the
// C locale, so every double the writers print reads back exactly.
//
// Writing never emits invalid UTF-8: each byte of a key or string that is not part of a well-formed
// UTF-8 sequence is written as U+FFFD, with a WARN log line naming the field. The document itself is
// not changed.
class QvJsonText {
public:
    // Objects and arrays nested deeper than this are a syntax error (cJSON's own limit).
    static constexpr unsigned kMaxDepth = 1000;

    // False when the text is not accepted; the root is then null.
    static bool parse(std::string_view text, rapidjson::Document& document);
    // Compact text: no spaces, no line breaks. False when the value holds a number JSON cannot express.
    static bool writeCompact(const rapidjson::Value& root, rapidjson::StringBuffer& out);
    // Pretty text with four-space indentation.
    static bool writePretty(const rapidjson::Value& root, rapidjson::StringBuffer& out);
    // The same text, streamed into a file as it is made.
    static bool writePretty(const rapidjson::Value& root, QvJsonFileStream& out);
};
