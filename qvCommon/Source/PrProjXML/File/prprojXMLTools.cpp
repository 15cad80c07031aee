/*
 * Cuts values out of single lines by searching for marker text, with no XML parser behind it, and
 * converts keyframe texts and media paths. The overloads for string and literal markers meet in
 * shared templates, which all end in findValueBetween. The check functions treat an empty value as
 * not found, so a caller cannot tell an absent tag from an empty one. The path functions change
 * their argument in place and also return it. No state is kept between calls; the entity map is
 * constant.
 */
#include "PrProjXML/File/prprojXMLTools.h"

#include "Utils/QvLogSite.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace prprojXMLTools {

// The map sorts its keys, so the ampersand entry comes first whatever the order written here.
// encodeHTML depends on that.
const std::map<qvUtf8String, qvUtf8String> mapHTMLSpecialChars = {
    {"&amp;", "&"},
    {"&gt;", ">"},
    {"&lt;", "<"},
};

namespace {

// The function name is passed in because the shared templates do the logging, and the entry should
// name the public check instead.
void logMalformedValue(const qvUtf8String& start, const char* kind, const qvUtf8String& line,
                       const char* function) {
    QvLogSite(__FILE__, function)
        .log(QV_LOG_ERR, "Got Value after ", start, " but it is not ", kind, " ! Line : ", line);
}

// Base-10 int64; false when the text is not an integer or lies outside the 64-bit range.
bool parseInt64(const qvUtf8String& value, int64_t& out) {
    // from_chars adds the range check: 9223372036854775808 is one too large and is refused. It
    // also takes no leading plus sign. The result goes through a local, so `out` changes only on
    // success.
    if (!value.IsInt())
        return false;
    const std::string& text = value.Str();
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = parsed;
    return true;
}

// Removes each ".." together with the component before it; a leading ".." has none and stays.
bool removeParentComponents(std::vector<qvUtf8String>& components) {
    bool removed = false;
    size_t i = 0;
    while (i < components.size()) {
        if (i > 0 && components[i] == "..") {
            components.erase(components.begin() + static_cast<std::ptrdiff_t>(i - 1),
                             components.begin() + static_cast<std::ptrdiff_t>(i + 1));
            removed = true;
            // Stepping back puts the index on the component that followed the removed pair. For
            // a/b/../../c, the first removal leaves a/../c with the index on the second "..",
            // which then removes a and leaves c.
            --i;
        } else {
            ++i;
        }
    }
    return removed;
}

// The view borrows the marker's bytes, so the marker has to outlive it.
std::string_view bytesOf(const qvUtf8String& marker) {
    return marker.Str();
}

// A string_view must not be built from a null pointer, so null becomes an empty marker. An empty
// marker matches at once: as start it puts the value at position 0, as end it gives an empty
// value.
std::string_view bytesOf(const char* marker) {
    return marker != nullptr ? std::string_view(marker) : std::string_view();
}

// The value between the first `start` and the first `end` after it; false when either is missing.
template <typename Marker>
bool findValueBetween(const qvUtf8String& text, const Marker& start, const Marker& end, qvUtf8String& value) {
    const std::string& bytes = text.Str();
    const std::string_view open = bytesOf(start);
    const size_t startPos = bytes.find(open);
    if (startPos == std::string::npos)
        return false;
    const size_t valuePos = startPos + open.size();
    // The search begins after the start marker, so an earlier end marker is ignored. In "x[12]"
    // with "[" and "]", the start is at 1, the value at 2 and the end at 4, which gives "12".
    const size_t endPos = bytes.find(bytesOf(end), valuePos);
    if (endPos == std::string::npos)
        return false;
    value = qvUtf8String(bytes.substr(valuePos, endPos - valuePos));
    return true;
}

// Marker selects the getStringBetween overload, so literals stay literals down to the search.
template <typename Marker>
bool checkSimpleValue(const qvUtf8String& line, const Marker& start, const Marker& end, qvUtf8String& out) {
    qvUtf8String value = getStringBetween(line, start, end);
    if (value.Size() == 0)
        return false;
    out = std::move(value);
    return true;
}

template <typename Marker>
bool checkInt64(const qvUtf8String& line, const Marker& start, const Marker& end, int64_t& out) {
    const qvUtf8String value = getStringBetween(line, start, end);
    if (value.Size() == 0)
        return false;
    // The result stays true after a parse failure: it tells whether the tag held a value, not
    // whether `out` was set. A caller that needs to know has to give `out` a recognisable default.
    if (!parseInt64(value, out))
        logMalformedValue(start, "an int", line, "checkTagInt64");
    return true;
}

template <typename Marker>
bool checkBool(const qvUtf8String& line, const Marker& start, const Marker& end, bool& out) {
    const qvUtf8String value = getStringBetween(line, start, end);
    if (value.Size() == 0)
        return false;
    // Just these two words are accepted; a value such as 1 is logged as malformed.
    if (value == "true")
        out = true;
    else if (value == "false")
        out = false;
    else
        logMalformedValue(start, "a boolean", line, "checkTagBool");
    return true;
}

} // namespace

qvUtf8String getStringBetween(const qvUtf8String& text, const qvUtf8String& start, const qvUtf8String& end) {
    qvUtf8String value;
    // Logged whenever both markers are found, even with nothing between them, so the trace
    // separates the two cases that the returned text does not.
    if (findValueBetween(text, start, end, value))
        QV_LOG(QV_LOG_TRACE, "Found " << start << " : " << value);
    return value;
}

qvUtf8String getStringBetween(const qvUtf8String& text, const char* start, const char* end) {
    qvUtf8String value;
    if (findValueBetween(text, start, end, value))
        QV_LOG(QV_LOG_TRACE, "Found " << start << " : " << value);
    return value;
}

bool checkTagSimpleValue(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                         qvUtf8String& out) {
    return checkSimpleValue(line, start, end, out);
}

bool checkTagSimpleValue(const qvUtf8String& line, const char* start, const char* end, qvUtf8String& out) {
    return checkSimpleValue(line, start, end, out);
}

bool checkTagInt64(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                   int64_t& out) {
    return checkInt64(line, start, end, out);
}

bool checkTagInt64(const qvUtf8String& line, const char* start, const char* end, int64_t& out) {
    return checkInt64(line, start, end, out);
}

bool checkTagBool(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end, bool& out) {
    return checkBool(line, start, end, out);
}

bool checkTagBool(const qvUtf8String& line, const char* start, const char* end, bool& out) {
    return checkBool(line, start, end, out);
}

// Appends without looking for duplicates, so one vector passed for a run of lines collects the
// values in reading order.
bool checkTagAddValueToVector(const qvUtf8String& line, const qvUtf8String& start, const qvUtf8String& end,
                              std::vector<qvUtf8String>& values) {
    qvUtf8String value = getStringBetween(line, start, end);
    if (value.Size() == 0)
        return false;
    values.push_back(std::move(value));
    return true;
}

bool ReplaceAll(qvUtf8String& text, const qvUtf8String& from, const qvUtf8String& to) {
    QV_LOG(QV_LOG_INFO, "Replacing : " << from << " by : " << to);
    // An empty pattern has no occurrence to replace, so the text is left alone.
    if (from.Size() == 0)
        return false;
    return text.ReplaceString(from, to);
}

// Keyframes whose first field is not a number are skipped, so the result can be shorter than the
// list and its indexes need not match the keyframes. "0,1;50,3;" gives 0 and 50.
std::vector<double> getKeyframesTimesFromStr(const qvUtf8String& text) {
    std::vector<double> times;
    for (const qvUtf8String& keyframe : text.Split(";")) {
        if (keyframe.Size() == 0)
            continue;
        const std::vector<qvUtf8String> fields = keyframe.Split(",");
        double time = 0.0;
        if (!fields.empty() && fields.front().ToDouble(time))
            times.push_back(time);
    }
    return times;
}

// `hasKeyframes` is set but not cleared here, so the caller has to initialise it. An empty result
// with the flag untouched means there was no keyframe text.
qvUtf8String getKeyFrameOnlyIfUnique(const qvUtf8String& text, bool& hasKeyframes) {
    if (text.Size() == 0)
        return qvUtf8String();
    const std::vector<qvUtf8String> keyframes = text.Split(";");
    if (keyframes.empty())
        return qvUtf8String();
    // A closing ';' leaves an empty second piece, which does not count as a keyframe: "5,1;" still
    // yields "5,1".
    if (keyframes.size() == 1 || (keyframes.size() == 2 && keyframes[1].Size() == 0))
        return keyframes[0];
    hasKeyframes = true;
    return qvUtf8String();
}

void decodeHTML(qvUtf8String& text) {
    for (const auto& [entity, character] : mapHTMLSpecialChars)
        text.ReplaceString(entity, character);
}

void encodeHTML(qvUtf8String& text) {
    // The ampersand has to be replaced first. Done last, it would also hit the entities just
    // written, and a "<" would end up as "&amp;lt;".
    for (const auto& [entity, character] : mapHTMLSpecialChars)
        text.ReplaceString(character, entity);
}

qvUtf8String processMediaPath(qvUtf8String& path, bool emptyIfInteger) {
    if (emptyIfInteger && path.IsInt()) {
        path.Clear();
        return path;
    }
    // Separators are unified first because the steps below look only for '/'. C:\a\.\b\..\c.mov
    // becomes C:/a/./b/../c.mov, then C:/a/b/../c.mov, and finally C:/a/c.mov.
    std::replace(path.Str().begin(), path.Str().end(), '\\', '/');
    decodeHTML(path);
    path.ReplaceString("/./", "/");
    // Without "..", no component can be a parent step.
    if (path.Str().find("..") == std::string::npos)
        return path;
    std::vector<qvUtf8String> components = path.Split("/");
    // Two dots inside a name, as in a..b, pass the quick test above but are no parent step, so the
    // path is returned without being joined again or logged.
    if (!removeParentComponents(components))
        return path;
    const QvLogSite log(__FILE__, __func__);
    log.log(QV_LOG_WARN, "MediaPath need to be processed because contain ..");
    log.log(QV_LOG_WARN, "  - Before : ", path);
    path = qvUtf8String::Join(components, qvUtf8Char('/'));
    log.log(QV_LOG_WARN, "  - After : ", path);
    return path;
}

qvUtf8String normalisedMediaPath(qvUtf8String path) {
    return processMediaPath(path, true);
}

// Restores separators and entities only; components removed by processMediaPath do not come back.
// With `toBackslashes`, a/b&c becomes a\b&amp;c. The path must be in decoded form, since an entity
// already in it would have its ampersand encoded again.
qvUtf8String reverseMediaPath(qvUtf8String& path, bool toBackslashes) {
    if (toBackslashes)
        std::replace(path.Str().begin(), path.Str().end(), '/', '\\');
    else
        std::replace(path.Str().begin(), path.Str().end(), '\\', '/');
    encodeHTML(path);
    return path;
}

} // namespace prprojXMLTools
