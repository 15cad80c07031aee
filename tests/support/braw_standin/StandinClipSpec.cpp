/*
 * Turns a JSON text file into a ClipSpec and answers questions about it: injected failures, bit
 * stream sizes, timecodes and scales. ClipSpec::load parses the text and passes it to
 * readDocument, which hands the larger blocks to their own readers. A reader rejects a block by
 * returning false or by an exception from RAPIDJSON_ASSERT, and load turns both into null, so no
 * half-filled spec gets out. That macro has to be defined before the RapidJSON headers are
 * included, or their own assert would be used. The raw text stays in the spec because writeTrimmed
 * parses it again to write a shortened copy.
 */
#include "StandinClipSpec.h"

#include "StandinRecorder.h"
#include "StandinSdkValues.h"
#include "StandinTimecode.h"

#include <stdexcept>

// A clip file with a missing or mistyped figure is no clip: reading it throws instead of aborting.
#define RAPIDJSON_ASSERT(condition)                                                                          \
    ((condition) ? static_cast<void>(0) : throw std::runtime_error("not a stand-in clip"))
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace braw_standin {

namespace {

using rapidjson::Value;

uint32_t fourCCFrom(const std::string& text) {
    if (text.size() != 4)
        return 0;
    char code[5] = {text[0], text[1], text[2], text[3], 0};
    return BrawFourCC(code);
}

// An unknown name gives Empty, which readMetadata takes as a reason to reject the whole clip. The
// name "other" gives the bare number 99, so a file can hold an entry of a type that has no name in
// this table.
BlackmagicRawVariantType metadataType(const std::string& name) {
    static const std::map<std::string, BlackmagicRawVariantType> types = {
        {"u8", BlackmagicRawVariantType::U8},         {"s16", BlackmagicRawVariantType::S16},
        {"u16", BlackmagicRawVariantType::U16},       {"s32", BlackmagicRawVariantType::S32},
        {"u32", BlackmagicRawVariantType::U32},       {"float", BlackmagicRawVariantType::Float32},
        {"string", BlackmagicRawVariantType::String}, {"other", static_cast<BlackmagicRawVariantType>(99)},
    };
    const auto found = types.find(name);
    return found != types.end() ? found->second : BlackmagicRawVariantType::Empty;
}

std::optional<AttributeValue> attributeValue(const Value& value) {
    if (value.IsNumber())
        return AttributeValue(value.GetDouble());
    if (value.IsString())
        return AttributeValue(std::string(value.GetString()));
    return std::nullopt;
}

// Fills the map as it goes, so on a false return it holds the entries read so far; load then drops
// the whole spec. If a code appears twice, the later entry replaces the earlier one.
bool readAttributes(const Value& object, AttributeMap& attributes) {
    if (!object.IsObject())
        return false;
    for (const auto& member : object.GetObject()) {
        const uint32_t code = fourCCFrom(member.name.GetString());
        AttributeSpec spec;
        spec.type = attributeType(code);
        if (spec.type == BlackmagicRawVariantType::Empty || !member.value.IsObject())
            return false;
        const Value& entry = member.value;
        if (entry.HasMember("value"))
            spec.value = attributeValue(entry["value"]);
        if (entry.HasMember("min"))
            spec.minimum = attributeValue(entry["min"]);
        if (entry.HasMember("max"))
            spec.maximum = attributeValue(entry["max"]);
        if (entry.HasMember("list") && entry["list"].IsArray()) {
            // Setting the list before the loop keeps an empty JSON array apart from no list at
            // all: the first gives a list of no items, the second an unset optional. Items that
            // are neither number nor text are left out.
            spec.list.emplace();
            for (const Value& item : entry["list"].GetArray()) {
                if (auto value = attributeValue(item))
                    spec.list->push_back(*value);
            }
        }
        // Only a JSON true sets the flag; a number such as 1 counts as false and does not throw,
        // because IsBool is asked before GetBool.
        spec.readOnly =
            entry.HasMember("readOnly") && entry["readOnly"].IsBool() && entry["readOnly"].GetBool();
        attributes[code] = spec;
    }
    return true;
}

bool readMetadata(const Value& array, std::vector<MetadataSpec>& metadata) {
    if (!array.IsArray())
        return false;
    for (const Value& item : array.GetArray()) {
        if (!item.IsObject() || !item.HasMember("key") || !item.HasMember("type") || !item.HasMember("value"))
            return false;
        MetadataSpec entry;
        entry.key = item["key"].GetString();
        std::string typeName = item["type"].GetString();
        // An array type is written with a "[]" suffix: "u16[]" has five characters, ends in the
        // suffix and is cut to "u16". A bare "[]" fails the length test, finds no type and rejects
        // the clip.
        entry.isArray = typeName.size() > 2 && typeName.compare(typeName.size() - 2, 2, "[]") == 0;
        if (entry.isArray)
            typeName.resize(typeName.size() - 2);
        entry.type = metadataType(typeName);
        if (entry.type == BlackmagicRawVariantType::Empty)
            return false;
        // The JSON form of the value, not the type name, decides whether text or numbers is
        // filled. A boolean, null or object leaves both empty, and the entry is still added.
        const Value& value = item["value"];
        if (value.IsString())
            entry.text = value.GetString();
        else if (value.IsNumber())
            entry.numbers.push_back(value.GetDouble());
        else if (value.IsArray()) {
            for (const Value& number : value.GetArray())
                entry.numbers.push_back(number.GetDouble());
        }
        metadata.push_back(entry);
    }
    return true;
}

// Each item is a triple of width, height and four-character scale, for example [1920, 1080,
// "abcd"]. File order is kept, and it matters because resolutionForScale returns the first match.
bool readResolutions(const Value& array, std::vector<ResolutionSpec>& resolutions) {
    if (!array.IsArray())
        return false;
    for (const Value& item : array.GetArray()) {
        if (!item.IsArray() || item.Size() != 3 || !item[0].IsUint() || !item[1].IsUint() ||
            !item[2].IsString())
            return false;
        resolutions.push_back({item[0].GetUint(), item[1].GetUint(), fourCCFrom(item[2].GetString())});
    }
    return true;
}

bool readToneCurves(const Value& array, std::vector<ToneCurveSpec>& curves) {
    // The order must match ToneCurveSpec::values, since ToneCurve::GetToneCurve copies those
    // values to its outputs by index.
    static const char* const names[7] = {"contrast", "saturation", "midpoint",  "highlights",
                                         "shadows",  "blackLevel", "whiteLevel"};
    if (!array.IsArray())
        return false;
    for (const Value& item : array.GetArray()) {
        if (!item.IsObject() || !item.HasMember("gamma") || !item.HasMember("gen"))
            return false;
        ToneCurveSpec curve;
        curve.gamma = item["gamma"].GetString();
        curve.colorScienceGen = static_cast<uint16_t>(item["gen"].GetUint());
        for (int i = 0; i < 7; ++i)
            curve.values[i] = item.HasMember(names[i]) ? item[names[i]].GetFloat() : 0.0f;
        curve.videoBlackLevel =
            item.HasMember("videoBlackLevel") ? static_cast<uint16_t>(item["videoBlackLevel"].GetUint()) : 0;
        curves.push_back(curve);
    }
    return true;
}

// Once the block exists all four figures are required: looking up a missing member trips
// RAPIDJSON_ASSERT, which throws and makes load return null.
bool readAudio(const Value& object, AudioSpec& audio) {
    if (!object.IsObject())
        return false;
    audio.bitDepth = object["bitDepth"].GetUint();
    audio.channelCount = object["channelCount"].GetUint();
    audio.sampleRate = object["sampleRate"].GetUint();
    audio.sampleCount = object["sampleCount"].GetUint64();
    return true;
}

bool readDocument(const rapidjson::Document& document, ClipSpec& spec) {
    // Only the presence of the marker counts; its value is not read. The four figures after it
    // have no fallback, so a missing one throws.
    if (!document.IsObject() || !document.HasMember("standinBraw"))
        return false;
    spec.width = document["width"].GetUint();
    spec.height = document["height"].GetUint();
    spec.frameRate = document["frameRate"].GetFloat();
    spec.frameCount = document["frameCount"].GetUint64();
    if (document.HasMember("resolutions") && !readResolutions(document["resolutions"], spec.resolutions))
        return false;
    if (document.HasMember("startTimecode"))
        spec.startTimecode = document["startTimecode"].GetString();
    spec.dropFrame = document.HasMember("dropFrame") && document["dropFrame"].GetBool();
    if (document.HasMember("cameraType"))
        spec.cameraType = document["cameraType"].GetString();
    if (document.HasMember("audio") && !readAudio(document["audio"], spec.audio.emplace()))
        return false;
    if (document.HasMember("metadata") && !readMetadata(document["metadata"], spec.metadata))
        return false;
    if (document.HasMember("frameMetadata") && !readMetadata(document["frameMetadata"], spec.frameMetadata))
        return false;
    if (document.HasMember("clipAttributes") &&
        !readAttributes(document["clipAttributes"], spec.clipAttributes))
        return false;
    if (document.HasMember("frameAttributes") &&
        !readAttributes(document["frameAttributes"], spec.frameAttributes))
        return false;
    if (document.HasMember("toneCurves") && !readToneCurves(document["toneCurves"], spec.toneCurves))
        return false;
    spec.hasPost3DLUT = document.HasMember("post3DLUT") && document["post3DLUT"].GetBool();
    if (document.HasMember("bitStreamSizes")) {
        for (const Value& size : document["bitStreamSizes"].GetArray())
            spec.bitStreamSizes.push_back(size.GetUint());
    }
    if (document.HasMember("bitStreamSize"))
        spec.bitStreamSize = document["bitStreamSize"].GetUint();
    if (document.HasMember("trimResult"))
        spec.trimResult = document["trimResult"].GetInt();
    if (document.HasMember("trimStepMs"))
        spec.trimStepMs = document["trimStepMs"].GetUint();
    if (document.HasMember("failures")) {
        for (const auto& member : document["failures"].GetObject())
            spec.failures[member.name.GetString()] = member.value.GetInt();
    }
    return true;
}

std::string sidecarPath(const std::string& clipPath) {
    std::filesystem::path path(clipPath);
    path.replace_extension(".sidecar");
    return path.string();
}

} // namespace

// Clip and frame codes share one table, so readAttributes accepts a frame code in the clip block
// and the other way round. A new attribute needs an entry here before a clip file can use it.
BlackmagicRawVariantType attributeType(uint32_t attribute) {
    static const std::map<uint32_t, BlackmagicRawVariantType> types = {
        {brawClipAttribute::kColorScience, BlackmagicRawVariantType::U16},
        {brawClipAttribute::kGamut, BlackmagicRawVariantType::String},
        {brawClipAttribute::kGamutCompression, BlackmagicRawVariantType::U16},
        {brawClipAttribute::kGamma, BlackmagicRawVariantType::String},
        {brawClipAttribute::kContrast, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kSaturation, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kMidpoint, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kHighlights, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kShadows, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kWhiteLevel, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kBlackLevel, BlackmagicRawVariantType::Float32},
        {brawClipAttribute::kVideoBlackLevel, BlackmagicRawVariantType::U16},
        {brawClipAttribute::kHighlightRecovery, BlackmagicRawVariantType::U16},
        {brawClipAttribute::kLutMode, BlackmagicRawVariantType::String},
        {brawClipAttribute::kEmbeddedLut, BlackmagicRawVariantType::String},
        {brawClipAttribute::kSidecarLut, BlackmagicRawVariantType::String},
        {brawFrameAttribute::kIso, BlackmagicRawVariantType::U32},
        {brawFrameAttribute::kColorTemp, BlackmagicRawVariantType::U32},
        {brawFrameAttribute::kTint, BlackmagicRawVariantType::S16},
        {brawFrameAttribute::kExposure, BlackmagicRawVariantType::Float32},
    };
    const auto found = types.find(attribute);
    return found != types.end() ? found->second : BlackmagicRawVariantType::Empty;
}

std::shared_ptr<const ClipSpec> ClipSpec::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    auto spec = std::make_shared<ClipSpec>();
    spec->path = path;
    spec->jsonText = text.str();
    rapidjson::Document document;
    document.Parse(spec->jsonText.c_str());
    try {
        if (document.HasParseError() || !readDocument(document, *spec))
            return nullptr;
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    // Looked up once at load; a sidecar file added or removed later does not change the spec.
    spec->sidecarAttached = std::filesystem::exists(sidecarPath(path));
    return spec;
}

// Looks from the most specific to the most general: the attribute's entry in the file, its entry
// in the Recorder, then the same two for the bare call. An entry in the file ends the search even
// if its code is 0, which is S_OK, so a file can fail a call in general and exempt one attribute.
// From the Recorder, S_OK for the attribute lets the search go on.
HRESULT ClipSpec::failure(const std::string& call, uint32_t attribute) const {
    if (attribute != 0) {
        const std::string specific = call + "." + fourCCText(attribute);
        const auto found = failures.find(specific);
        if (found != failures.end())
            return found->second;
        const HRESULT injected = Recorder::instance().failureFor(specific);
        if (injected != S_OK)
            return injected;
    }
    const auto found = failures.find(call);
    if (found != failures.end())
        return found->second;
    return Recorder::instance().failureFor(call);
}

// The pointer and the range are checked before the injected failure, so a bad index gives
// E_INVALIDARG even when a failure is set. With sizes {100, 200} and bitStreamSize 4096, frame 1
// gives 200 and frame 2, if the clip has one, gives 4096.
HRESULT ClipSpec::bitStreamSizeFor(uint64_t frameIndex, uint32_t* size) const {
    if (size == nullptr)
        return E_POINTER;
    if (frameIndex >= frameCount)
        return E_INVALIDARG;
    const HRESULT injected = failure("GetBitStreamSizeBytes");
    if (injected != S_OK)
        return injected;
    *size = frameIndex < bitStreamSizes.size() ? bitStreamSizes[frameIndex] : bitStreamSize;
    return S_OK;
}

uint32_t ClipSpec::startFrameNumber() const {
    uint64_t frames = 0;
    Timecode::toFrames(startTimecode, Timecode::nominalRate(frameRate), dropFrame, frames);
    return static_cast<uint32_t>(frames);
}

// With a start of 00:00:01:00 at a nominal rate of 25 without drop frame, the start is frame 25,
// so index 5 asks for frame 30 and gives 00:00:01:05.
std::string ClipSpec::timecodeForFrame(uint64_t frameIndex) const {
    return Timecode::fromFrames(startFrameNumber() + frameIndex, Timecode::nominalRate(frameRate), dropFrame);
}

// The pointer leads into this spec's own vector, so the caller has to keep the spec alive while
// using it. Null means that no resolution has the scale.
const ResolutionSpec* ClipSpec::resolutionForScale(uint32_t scale) const {
    for (const ResolutionSpec& resolution : resolutions) {
        if (resolution.scale == scale)
            return &resolution;
    }
    return nullptr;
}

bool ClipSpec::writeTrimmed(const std::string& outputPath, uint64_t first, uint64_t count) const {
    rapidjson::Document document;
    document.Parse(jsonText.c_str());
    if (document.HasParseError())
        return false;
    auto& allocator = document.GetAllocator();
    document["frameCount"].SetUint64(count);
    const std::string timecode = timecodeForFrame(first);
    if (document.HasMember("startTimecode"))
        document["startTimecode"].SetString(timecode.c_str(), allocator);
    else
        document.AddMember("startTimecode", Value(timecode.c_str(), allocator), allocator);
    if (document.HasMember("bitStreamSizes")) {
        Value sizes(rapidjson::kArrayType);
        // Keeps the sizes in step with the new frame numbers: with sizes [10, 20, 30], first 1 and
        // count 5 the new list is [20, 30], and the later frames fall back to bitStreamSize as
        // they did in the source.
        for (uint64_t i = first; i < first + count && i < bitStreamSizes.size(); ++i)
            sizes.PushBack(bitStreamSizes[i], allocator);
        document["bitStreamSizes"] = sizes;
    }
    // The new clip starts with no injected failures and default trim behaviour; removing a member
    // that is absent does nothing.
    document.RemoveMember("failures");
    document.RemoveMember("trimResult");
    document.RemoveMember("trimStepMs");
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << buffer.GetString();
    // Closing flushes the stream, so a write error at that point still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

} // namespace braw_standin
