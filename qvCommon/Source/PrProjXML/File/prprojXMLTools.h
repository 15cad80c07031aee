#pragma once

#include "String/qvUtf8String.h"

#include <cstdint>
#include <map>
#include <vector>

// Text tools for project XML read as lines: values cut between markers, keyframe texts, the three
// entities the project format uses, and media paths.
namespace prprojXMLTools {

// Entity to character, walked in key order.
extern const std::map<qvUtf8String, qvUtf8String> mapHTMLSpecialChars;

// The text between the first `start` and the first `end` after it; empty when either is missing.
qvUtf8String getStringBetween(const qvUtf8String& text, const qvUtf8String& start, const qvUtf8String& end);

// Each returns false and leaves `out` unchanged when the value between the markers is empty. A value
// that is present but malformed is logged and also leaves `out` unchanged, yet counts as found.
bool checkTagSimpleValue(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                         qvUtf8String& out);
bool checkTagInt64(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                   int64_t& out);
bool checkTagBool(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end, bool& out);
bool checkTagAddValueToVector(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                              std::vector<qvUtf8String>& values);

// The same for literal markers, which the readers pass on every line: the markers are not copied.
qvUtf8String getStringBetween(const qvUtf8String& text, const char* start, const char* end);
bool checkTagSimpleValue(const qvUtf8String& line, const char* start, const char* end, qvUtf8String& out);
bool checkTagInt64(const qvUtf8String& line, const char* start, const char* end, int64_t& out);
bool checkTagBool(const qvUtf8String& line, const char* start, const char* end, bool& out);

// True when at least one occurrence of `from` was replaced.
bool ReplaceAll(qvUtf8String& text, const qvUtf8String& from, const qvUtf8String& to);

// Keyframe texts: keyframes separated by ';', fields by ','; field 0 is the time in ticks.
std::vector<double> getKeyframesTimesFromStr(const qvUtf8String& text);
// The text of the only keyframe; empty, with `hasKeyframes` set, when there are several.
qvUtf8String getKeyFrameOnlyIfUnique(const qvUtf8String& text, bool& hasKeyframes);

void decodeHTML(qvUtf8String& text);
void encodeHTML(qvUtf8String& text);

// A media path as read from a project, in the one form used for comparisons ('/' separators, entities
// decoded, ".." resolved); a synthetic medium's numeric path becomes empty when asked.
qvUtf8String processMediaPath(qvUtf8String& path, bool emptyIfInteger);
// A record's media path in that form, synthetic ones empty. Works on a copy: normalising the record's
// own text twice would decode its entities twice.
qvUtf8String normalisedMediaPath(qvUtf8String path);
// The path back in the project's form.
qvUtf8String reverseMediaPath(qvUtf8String& path, bool toBackslashes);

} // namespace prprojXMLTools
