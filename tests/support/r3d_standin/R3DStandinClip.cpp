#include "R3DStandinClip.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace r3d_standin {

namespace {

using rapidjson::Value;

std::string readText(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A false result makes the whole clip unreadable, so load answers status 2. maxBlockSize is
// optional and stays 0 when absent.
bool readAudio(const Value& value, AudioSpec& audio) {
    if (!value.IsObject() || !value.HasMember("channels") || !value.HasMember("sampleCount"))
        return false;
    audio.channels = value["channels"].GetUint();
    audio.sampleCount = value["sampleCount"].GetUint64();
    if (value.HasMember("maxBlockSize"))
        audio.maxBlockSize = value["maxBlockSize"].GetUint();
    return true;
}

bool readDocument(const rapidjson::Document& document, ClipSpec& spec) {
    if (!document.IsObject() || !document.HasMember("standinR3D"))
        return false;
    spec.frameCount = document["frameCount"].GetUint64();
    spec.width = document["width"].GetUint();
    spec.height = document["height"].GetUint();
    if (document.HasMember("rate")) {
        spec.rateNumerator = document["rate"][0].GetUint();
        spec.rateDenominator = document["rate"][1].GetUint();
    }
    if (document.HasMember("timecode"))
        spec.timecode = document["timecode"].GetString();
    if (document.HasMember("timecodeRate"))
        spec.timecodeRate = document["timecodeRate"].GetFloat();
    if (document.HasMember("videoTrackCount"))
        spec.videoTrackCount = document["videoTrackCount"].GetUint();
    if (document.HasMember("audio") && !readAudio(document["audio"], spec.audio.emplace()))
        return false;
    if (document.HasMember("metadata")) {
        for (const Value& pair : document["metadata"].GetArray())
            spec.metadata.emplace_back(pair[0].GetString(), pair[1].GetString());
    }
    if (document.HasMember("rmdSidecarPresent"))
        spec.rmdSidecarPresent = document["rmdSidecarPresent"].GetBool();
    if (document.HasMember("createStatus"))
        spec.createStatus = document["createStatus"].GetInt();
    if (document.HasMember("finalStatus"))
        spec.finalStatus = document["finalStatus"].GetInt();
    if (document.HasMember("trimFrameMs"))
        spec.trimFrameMs = document["trimFrameMs"].GetUint();
    // A zero denominator is refused here because frameRate and nominalRate divide by it.
    return spec.rateDenominator != 0;
}

// Rounds to whole frames per second: 30000/1001 gives 30. The result is at least 1, as
// timecodeOfFrame divides by it.
uint64_t nominalRate(const ClipSpec& spec) {
    const double rate = std::round(static_cast<double>(spec.rateNumerator) / spec.rateDenominator);
    return rate >= 1.0 ? static_cast<uint64_t>(rate) : 1;
}

} // namespace

std::optional<ClipSpec> ClipSpec::load(const std::string& path, int& loadStatus) {
    bool found = false;
    ClipSpec spec;
    spec.path = path;
    spec.jsonText = readText(path, found);
    // Opening a directory as a stream can succeed on some platforms, so it is ruled out separately
    // and counts as missing.
    if (!found || std::filesystem::is_directory(path)) {
        loadStatus = 1;
        return std::nullopt;
    }
    rapidjson::Document document;
    document.Parse(spec.jsonText.c_str());
    // A std::runtime_error thrown while the members are read ends in status 2, just like a parse
    // error.
    try {
        if (!document.HasParseError() && readDocument(document, spec)) {
            loadStatus = 0;
            return spec;
        }
    } catch (const std::runtime_error&) {
    }
    loadStatus = 2;
    return std::nullopt;
}

float ClipSpec::frameRate() const {
    return static_cast<float>(static_cast<double>(rateNumerator) / rateDenominator);
}

std::string ClipSpec::timecodeOfFrame(uint64_t frame) const {
    // Fields that cannot be read stay 0, so the count then starts from zero in them.
    unsigned hours = 0, minutes = 0, seconds = 0, frames = 0;
    std::sscanf(timecode.c_str(), "%u:%u:%u:%u", &hours, &minutes, &seconds, &frames);
    const uint64_t rate = nominalRate(*this);
    // With "01:00:00:00" at 25 frames per second, frame 30 gives 90000 + 30 = 90030, which is
    // written as "01:00:01:05".
    const uint64_t total = ((uint64_t{hours} * 60 + minutes) * 60 + seconds) * rate + frames + frame;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%02llu",
                  static_cast<unsigned long long>(total / rate / 3600 % 24),
                  static_cast<unsigned long long>(total / rate / 60 % 60),
                  static_cast<unsigned long long>(total / rate % 60),
                  static_cast<unsigned long long>(total % rate));
    return text;
}

// Expects first <= last and a spec that came from load. Parsing the kept text again carries over
// members that ClipSpec does not know.
bool ClipSpec::writeTrimmed(const std::string& outputPath, uint64_t first, uint64_t last) const {
    rapidjson::Document document;
    document.Parse(jsonText.c_str());
    auto& allocator = document.GetAllocator();
    const uint64_t count = last - first + 1;
    document["frameCount"].SetUint64(count);
    const std::string start = timecodeOfFrame(first);
    // AddMember does not look for an existing member of that name, so the old one goes first; this
    // also works for a clip without a timecode.
    document.RemoveMember("timecode");
    document.AddMember("timecode", Value(start.c_str(), allocator), allocator);
    // Whole samples per frame times the frames kept: 92160 samples over 48 frames are 1920 each,
    // so 10 frames get 19200. The test for zero frames guards the division.
    if (audio && frameCount > 0)
        document["audio"]["sampleCount"].SetUint64(audio->sampleCount / frameCount * count);
    // The injected statuses and the delay belong to the source clip; without them the trimmed clip
    // opens with the defaults and can itself be trimmed normally.
    document.RemoveMember("rmdSidecarPresent");
    document.RemoveMember("createStatus");
    document.RemoveMember("finalStatus");
    document.RemoveMember("trimFrameMs");
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << buffer.GetString();
    // Closing flushes the buffer, so the state returned next includes late write errors such as a
    // full disk.
    out.close();
    return static_cast<bool>(out);
}

std::string clipBaseName(const std::string& clipPath) {
    std::string base = std::filesystem::path(clipPath).stem().string();
    const size_t size = base.size();
    // "A001_C001_001" becomes "A001_C001". The size must exceed 4 so that a name that is only
    // "_001" is not emptied. The casts are needed because isdigit is undefined for negative char
    // values.
    if (size > 4 && base[size - 4] == '_' && std::isdigit(static_cast<unsigned char>(base[size - 3])) &&
        std::isdigit(static_cast<unsigned char>(base[size - 2])) &&
        std::isdigit(static_cast<unsigned char>(base[size - 1])))
        base.resize(size - 4);
    return base;
}

// "/clips/A001_C001_001.R3D" gives "/clips/A001_C001.RMD".
std::string rmdPathOf(const std::string& clipPath) {
    return (std::filesystem::path(clipPath).parent_path() / (clipBaseName(clipPath) + ".RMD")).string();
}

} // namespace r3d_standin
