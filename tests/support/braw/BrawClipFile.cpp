#include "support/braw/BrawClipFile.h"

#include "support/FileContent.h"
#include "support/TestData.h"

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <stdexcept>

namespace dmtest {

BrawClipFile& BrawClipFile::set(const std::string& pointer, const std::string& json) {
    m_edits.emplace_back(pointer, json);
    return *this;
}

BrawClipFile& BrawClipFile::fail(const std::string& call, int code) {
    return set("/failures/" + call, std::to_string(code));
}

std::string BrawClipFile::write(const std::string& path) const {
    const std::string text = readFile(kGoodBrawClip);
    rapidjson::Document document;
    document.Parse(text.c_str());
    for (const auto& [pointer, json] : m_edits) {
        if (json.empty()) {
            rapidjson::Pointer(pointer.c_str()).Erase(document);
            continue;
        }
        rapidjson::Document value(&document.GetAllocator());
        value.Parse(json.c_str());
        if (value.HasParseError())
            throw std::runtime_error("Bad JSON value for " + pointer + ": " + json);
        rapidjson::Pointer(pointer.c_str()).Set(document, static_cast<rapidjson::Value&>(value));
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    writeFile(path, buffer.GetString());
    return path;
}

} // namespace dmtest
