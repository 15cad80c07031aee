/*
 * Parses a JSON file, applies pointer edits to the tree in memory and returns the new text; the
 * file itself stays unchanged.
 */
#include "support/JsonEdits.h"

#include "support/FileContent.h"

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <stdexcept>

namespace dmtest {

std::string editedJsonFile(const std::string& basePath, const std::vector<JsonEdit>& edits) {
    const std::string text = readFile(basePath);
    rapidjson::Document document;
    document.Parse(text.c_str());
    for (const auto& [pointer, json] : edits) {
        // To store a null, pass "null".
        if (json.empty()) {
            rapidjson::Pointer(pointer.c_str()).Erase(document);
            continue;
        }
        // Sharing the document's allocator lets Set move the value in, with memory that outlives
        // this local.
        rapidjson::Document value(&document.GetAllocator());
        value.Parse(json.c_str());
        if (value.HasParseError())
            throw std::runtime_error("Bad JSON value for " + pointer + ": " + json);
        // Set also creates missing parents.
        rapidjson::Pointer(pointer.c_str()).Set(document, static_cast<rapidjson::Value&>(value));
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

} // namespace dmtest
