/*
 * Turns request text into a cJSON tree, and makes a tree's strings valid UTF-8 before printing.
 * Parsing checks the raw text first, for what cJSON would accept or cut without an error, and the
 * finished tree afterwards, for numbers that overflowed. The repair walks the tree depth first,
 * replaces bad keys and values in place, and keeps a stack of key pointers to name the field in
 * its warnings.
 */
#include "fftrim/JsonText.h"

#include "fftrim/Exception.h"
#include "fftrim/Messages.h"

#include <cJSON.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/avstring.h>
}

namespace {

const char* const kReplacement = "\xEF\xBF\xBD";

// cJSON's parse keeps the depth below its nesting limit, so these walks stay shallow.
bool holdsNonFiniteNumber(const cJSON* item) {
    // The loop follows siblings and only children recurse, so a long array costs no stack.
    for (; item != nullptr; item = item->next) {
        if ((cJSON_IsNumber(item) && !std::isfinite(item->valuedouble)) ||
            holdsNonFiniteNumber(item->child)) {
            return true;
        }
    }
    return false;
}

// The text, each byte outside a well-formed UTF-8 sequence replaced, into out; false when it was valid.
bool repaired(const char* text, std::string& out) {
    const auto* cursor = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = cursor + strlen(text);
    bool changed = false;
    out.clear();
    while (cursor < end) {
        const uint8_t* start = cursor;
        int32_t code = 0;
        if (av_utf8_decode(&code, &cursor, end, AV_UTF8_FLAG_ACCEPT_NON_CHARACTERS) < 0) {
            out += kReplacement;
            // The decoder may have moved the cursor over several bytes. Going back to the one
            // after start replaces a single byte and reads the rest afresh: the bytes C3 41 become
            // U+FFFD and "A".
            cursor = start + 1;
            changed = true;
        } else {
            out.append(reinterpret_cast<const char*>(start), static_cast<size_t>(cursor - start));
        }
    }
    return changed;
}

// cJSON_Delete releases strings with cJSON's own allocator, so the copy must come from
// cJSON_malloc.
char* ownedCopy(const std::string& text) {
    auto* copy = static_cast<char*>(cJSON_malloc(text.size() + 1));
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

class Utf8Repair {
public:
    void walk(cJSON* item) {
        for (; item != nullptr; item = item->next) {
            std::string text;
            if (item->string != nullptr && repaired(item->string, text)) {
                // The key is not on m_keys yet, so its repaired text is passed along to end the
                // path.
                warn(text);
                // A constant key is not the tree's to free. The copy that replaces it is, so the
                // flag is cleared and deleting the tree frees the copy.
                if ((item->type & cJSON_StringIsConst) == 0) {
                    cJSON_free(item->string);
                }
                item->string = ownedCopy(text);
                item->type &= ~cJSON_StringIsConst;
            }
            // Pushed after the repair, which may have freed the old key. Array elements push null,
            // which warn skips: a bad "b" value in {"a":[{"b":"..."}]} is named a.b, without an
            // index.
            m_keys.push_back(item->string);
            if (cJSON_IsString(item) && item->valuestring != nullptr && repaired(item->valuestring, text)) {
                warn("");
                // The same ownership rule as for the key, with the reference flag in place of the
                // constant one.
                if ((item->type & cJSON_IsReference) == 0) {
                    cJSON_free(item->valuestring);
                }
                item->valuestring = ownedCopy(text);
                item->type &= ~cJSON_IsReference;
            }
            walk(item->child);
            m_keys.pop_back();
        }
    }

private:
    // Names the field by the keys down to it; a repaired key is named by its repaired text.
    void warn(const std::string& repairedKey) const {
        std::string field;
        for (const char* key : m_keys) {
            if (key != nullptr) {
                field += (field.empty() ? "" : ".") + std::string(key);
            }
        }
        if (!repairedKey.empty()) {
            field += (field.empty() ? "" : ".") + repairedKey;
        }
        StdOut(LogLevel::Warning, "Invalid UTF-8 in \"%s\" written as U+FFFD", field.c_str());
    }

    std::vector<const char*> m_keys;
};

// JSON strings hold control characters only escaped. cJSON takes them raw, while the command's reader
// drops raw tabs and line ends: the two would read other file names from one text.
bool holdsRawControlInString(const std::string& text) {
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!inString) {
            inString = c == '"';
        } else if (c == '\\') {
            // Steps over the escaped character, so an escaped quote does not end the string.
            ++i;
        } else if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return true;
        }
    }
    return false;
}

} // namespace

// The caller owns the returned tree and must release it with cJSON_Delete.
cJSON* ParseRequestText(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        throw Exception("Failed to parse input JSON. Error: %s", "the text holds a NUL byte");
    }
    if (holdsRawControlInString(text)) {
        throw Exception("Failed to parse input JSON. Error: %s", "a control character in a string");
    }
    cJSON* document = cJSON_Parse(text.c_str());
    if (document == nullptr) {
        throw Exception("Failed to parse input JSON. Error: %s", textOrNull(cJSON_GetErrorPtr()));
    }
    // A literal such as 1e999 is valid JSON but becomes infinity when converted, so it shows only
    // in the tree, which must be freed before the throw.
    if (holdsNonFiniteNumber(document)) {
        cJSON_Delete(document);
        throw Exception("Failed to parse input JSON. Error: %s", "a number beyond the double range");
    }
    return document;
}

void RepairUtf8(cJSON* root) {
    Utf8Repair().walk(root);
}
