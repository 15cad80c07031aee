/*
 * Reads what a clip says about itself, such as metadata entries, audio format, timecode and 3D
 * LUT, and turns much of it into text pairs for display. Listing goes from the SDK's iterator
 * through a conversion by value type into key and text pairs, while single keys are looked up
 * directly and checked for their type. The calls into the SDK's clip run under m_bmClipMutex,
 * taken here or, where a method has a lock argument, left to the caller by passing false. SDK
 * strings, variants and interfaces are held by small owners or cleared before the return. Most
 * failures are logged and show as an empty, false or negative result.
 */
#include "Manager/Clip.h"

#include "Manager/brawLogSites.h"
#include "Manager/lockAndLogWait.h"
#include "Manager/zkComPtr.h"
#include "Manager/zkSdkString.h"
#include "Manager/zkSettingsInitData.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <exception>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

const char* const kMutexLabel = "m_bmClipMutex";
// Counted in UTF-8 bytes, not characters. A text of exactly 100 bytes is still shown.
constexpr size_t kMaxDisplayedTextBytes = 100;
// The highest index counted from the lower bound, not a count: 25 elements are shown, 26 are too
// big.
constexpr int32_t kMaxDisplayedArrayIndex = 24;
const char* const kTooBig = "Too big to display";

// Takes the clip's mutex for the scope when asked to; callers that pass false already hold it.
class OptionalClipLock {
public:
    // A null m_mutex records that nothing was locked, so the destructor leaves the caller's own
    // lock alone.
    OptionalClipLock(qvMutex& mutex, bool lock, const char* functionName) : m_mutex(lock ? &mutex : nullptr) {
        if (m_mutex != nullptr)
            lockAndLogWait(*m_mutex, kMutexLabel, clipLog(functionName));
    }
    ~OptionalClipLock() {
        if (m_mutex != nullptr)
            m_mutex->unlock();
    }
    // A copy would unlock the mutex twice.
    OptionalClipLock(const OptionalClipLock&) = delete;
    OptionalClipLock& operator=(const OptionalClipLock&) = delete;

private:
    qvMutex* m_mutex;
};

// One element of an array in the short number form of a stream.
void writeArrayElement(std::ostream& out, BlackmagicRawVariantType type, const uint8_t* element) {
    switch (type) {
    case BlackmagicRawVariantType::U8:
        // Without the cast the stream would print the byte as a character: 65 would come out as A.
        out << static_cast<unsigned>(*element);
        break;
    case BlackmagicRawVariantType::S16:
        out << *reinterpret_cast<const int16_t*>(element);
        break;
    case BlackmagicRawVariantType::U16:
        out << *reinterpret_cast<const uint16_t*>(element);
        break;
    case BlackmagicRawVariantType::S32:
        out << *reinterpret_cast<const int32_t*>(element);
        break;
    case BlackmagicRawVariantType::U32:
        out << *reinterpret_cast<const uint32_t*>(element);
        break;
    case BlackmagicRawVariantType::Float32:
        // The stream's default precision gives up to six significant digits, so a third is written
        // as 0.333333.
        out << *reinterpret_cast<const float*>(element);
        break;
    // Other types write nothing, which leaves just the separators in the list.
    default:
        break;
    }
}

// The text of an array value; none when one of its queries failed.
std::optional<std::string> arrayText(SafeArray* array) {
    void* data = nullptr;
    if (SafeArrayAccessData(array, &data) != S_OK) {
        clipLog("GetMetadataFromIterator").log(QV_LOG_ERR, "Failed to access safeArray data!");
        return std::nullopt;
    }
    BlackmagicRawVariantType type = BlackmagicRawVariantType::Empty;
    if (SafeArrayGetVartype(array, &type) != S_OK) {
        clipLog("GetMetadataFromIterator")
            .log(QV_LOG_ERR, "Failed to get BlackmagicRawVariantType from safeArray!");
        return std::nullopt;
    }
    int32_t lowerBound = 0;
    // The SDK counts dimensions from 1, and only the first one is read.
    if (SafeArrayGetLBound(array, 1, &lowerBound) != S_OK) {
        clipLog("GetMetadataFromIterator").log(QV_LOG_ERR, "Failed to get LBound from safeArray!");
        return std::nullopt;
    }
    int32_t upperBound = 0;
    if (SafeArrayGetUBound(array, 1, &upperBound) != S_OK) {
        clipLog("GetMetadataFromIterator").log(QV_LOG_ERR, "Failed to get UBound from safeArray!");
        return std::nullopt;
    }
    // Computed in 64 bits because the difference of two 32-bit bounds may not fit in 32. Bounds 0
    // and 24 give 24, which is still shown. An empty array, with its upper bound one below the
    // lower, gives -1; the loop then does not run and the text is empty.
    const int64_t last = int64_t{upperBound} - lowerBound;
    if (last > kMaxDisplayedArrayIndex)
        return std::string(kTooBig);
    std::ostringstream out;
    // Keeps the decimal point whatever the global locale is. A decimal comma would be confused
    // with the comma between elements.
    out.imbue(std::locale::classic());
    const uint32_t elementSize = SafeArrayElementSize(type);
    for (int64_t i = 0; i <= last; ++i) {
        if (i > 0)
            out << ", ";
        // The offset starts at the first stored element, so the lower bound plays no part in it:
        // with two-byte elements the third one is at byte 4. A size of 0 marks a type that cannot
        // be stepped through.
        if (elementSize > 0)
            writeArrayElement(out, type, static_cast<const uint8_t*>(data) + i * elementSize);
    }
    return out.str();
}

// The text of a metadata value; none when it cannot be read.
std::optional<std::string> variantText(const Variant& value) {
    switch (value.type) {
    case BlackmagicRawVariantType::S16:
        return std::to_string(value.s16);
    case BlackmagicRawVariantType::U16:
        return std::to_string(value.u16);
    case BlackmagicRawVariantType::S32:
        return std::to_string(value.s32);
    case BlackmagicRawVariantType::U32:
        return std::to_string(value.u32);
    case BlackmagicRawVariantType::Float32:
        return qvUtf8String::DoubleToString(value.f32, 6);
    case BlackmagicRawVariantType::String: {
        const std::string text = BrawStringGetUtf8(value.string);
        // An overlong text is replaced as a whole, not cut, so no multi-byte character is split.
        return text.size() > kMaxDisplayedTextBytes ? std::string(kTooBig) : text;
    }
    case BlackmagicRawVariantType::SafeArray:
        // Only an array can give no text at all; GetMetadataFromIterator then leaves the entry out
        // and goes on with the next.
        return arrayText(value.array);
    default:
        // A type without a case of its own keeps its key in the list, with this word as the value.
        return std::string("Unknown");
    }
}

void addMetadataEntry(qvBRAW_Metadata& result, const qvUtf8String& key, const qvUtf8String& text) {
    clipLog("operator()").log(QV_LOG_INFO, "    - Metadata Found : ", key, " : ", text);
    // An empty value is logged but not listed.
    if (!text.Empty())
        result.emplace_back(key, text);
}

// The two numbers of an "a:b" aspect ratio text.
void splitAspectRatioText(const std::string& text, double* first, double* second) {
    const size_t colon = text.find(':');
    // "16:9" gives 16 and 9, and "2.39:1" gives 2.39 and 1. Without a colon both outputs keep
    // their values. A part that does not start with a number makes std::stod throw, which
    // GetMetadataFromIterator catches.
    if (colon == std::string::npos) {
        clipLog("GetMetadataFromIterator")
            .log(QV_LOG_ERR, "frameguide_aspect_ratio Metadata without : inside the string : ", text);
        return;
    }
    *first = std::stod(text.substr(0, colon));
    *second = std::stod(text.substr(colon + 1));
}

// The key and value of the entry being read, given back to the SDK on every exit.
struct MetadataEntry {
    BrawStringRef key = nullptr;
    Variant value;
    // The variant has to be valid from the start, because the destructor clears it even when
    // GetData was never reached.
    MetadataEntry() { VariantInit(&value); }
    ~MetadataEntry() {
        VariantClear(&value);
        BrawStringRelease(key);
    }
};

} // namespace

// Walks the iterator to its end and returns the entries in the SDK's order. It takes no lock
// itself, so whoever passes the iterator must keep its source from being used elsewhere;
// getClipMetadata does so with the clip's mutex. The aspect ratio is split only if asked for and
// both outputs are given.
qvBRAW_Metadata qvBRAW_Clip::GetMetadataFromIterator(IBlackmagicRawMetadataIterator* iterator,
                                                     bool splitAspectRatio, double* first, double* second) {
    clipLog("GetMetadataFromIterator").log(QV_LOG_INFO, "Getting Metadata from Iterator");
    qvBRAW_Metadata result;
    if (iterator == nullptr)
        return result;
    try {
        while (true) {
            // A new entry for each turn, so the key and value are given back before the next pair
            // is read and also when an exception leaves the loop.
            MetadataEntry entry;
            // A failing GetKey is the normal end of the list and is not logged, unlike a failing
            // GetData, which also ends the reading.
            if (iterator->GetKey(&entry.key) < 0)
                break;
            const qvUtf8String key(BrawStringGetUtf8(entry.key));
            if (iterator->GetData(&entry.value) != S_OK) {
                clipLog("GetMetadataFromIterator")
                    .log(QV_LOG_ERR, "Failed to get data from IBlackmagicRawMetadataIterator!");
                break;
            }
            const std::optional<std::string> text = variantText(entry.value);
            if (text.has_value())
                addMetadataEntry(result, key, *text);
            // The full text is split here, independent of the display limit. The entry has already
            // been added to the list like any other.
            if (entry.value.type == BlackmagicRawVariantType::String && splitAspectRatio &&
                key == "frameguide_aspect_ratio" && first != nullptr && second != nullptr) {
                splitAspectRatioText(BrawStringGetUtf8(entry.value.string), first, second);
            }
            // Must be reached on every turn that does not leave the loop, or the same entry would
            // be read again without end.
            iterator->Next();
        }
    } catch (const std::exception& error) {
        clipLog("GetMetadataFromIterator")
            .log(QV_LOG_ERR, "Error raised when Getting Metadatas : ", error.what());
    } catch (...) {
        clipLog("GetMetadataFromIterator").log(QV_LOG_ERR, "Unknown error raised when Getting Metadatas ");
    }
    return result;
}

// Returns 0 on success and 1 otherwise. The caller's list is replaced, not extended, and on a
// return of 1 it is left as it was.
int qvBRAW_Clip::getClipMetadata(qvBRAW_Metadata& metadata) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog("getClipMetadata"));
    if (!m_isOpen || m_BM == nullptr) {
        clipLog("getClipMetadata").log(QV_LOG_WARN, "No clip openeded, cannot write Metadata");
        return 1;
    }
    // Declared after the lock and so destroyed before it: the iterator is released while the mutex
    // is still held.
    zkComPtr<IBlackmagicRawMetadataIterator> iterator;
    if (m_BM->GetMetadataIterator(iterator.out()) != S_OK) {
        clipLog("getClipMetadata").log(QV_LOG_ERR, "Failed to get IBlackmagicRawMetadataIterator!");
        return 1;
    }
    metadata = GetMetadataFromIterator(iterator.get(), false, nullptr, nullptr);
    return 0;
}

// The shared lookup behind the text and bool getters. The caller must initialise the variant
// before the call and clear it afterwards, whatever is returned. False covers both a missing clip
// and a key the SDK does not answer with S_OK.
bool qvBRAW_Clip::getClipMetadataMetadataCommon(const qvUtf8String& key, bool lock, Variant& value) {
    const zkSdkString sdkKey(key.c_str());
    OptionalClipLock clipLock(m_bmClipMutex, lock, "getClipMetadataMetadataCommon");
    if (m_BM == nullptr) {
        clipLog("getClipMetadataMetadataCommon").log(QV_LOG_ERR, "getClipMetadata - m_BM is nullptr");
        return false;
    }
    return m_BM->GetMetadata(sdkKey.get(), &value) == S_OK;
}

// An empty result can mean an empty value, a missing key, a value of another type or no clip; only
// the log tells some of these apart.
qvUtf8String qvBRAW_Clip::getClipMetadata(const qvUtf8String& key, bool lock) {
    Variant value;
    VariantInit(&value);
    qvUtf8String result;
    if (getClipMetadataMetadataCommon(key, lock, value)) {
        if (value.type == BlackmagicRawVariantType::String)
            result = BrawStringGetUtf8(value.string);
        else
            clipLog("getClipMetadata")
                .log(QV_LOG_ERR, "getClipMetadata called on clip with key : ", key,
                     " but result is not a string");
    }
    VariantClear(&value);
    return result;
}

bool qvBRAW_Clip::getClipMetadataBool(const qvUtf8String& key, bool lock) {
    Variant value;
    VariantInit(&value);
    bool result = false;
    if (getClipMetadataMetadataCommon(key, lock, value)) {
        switch (value.type) {
        case BlackmagicRawVariantType::U8:
        case BlackmagicRawVariantType::S16:
        case BlackmagicRawVariantType::U16:
        case BlackmagicRawVariantType::S32:
        case BlackmagicRawVariantType::U32:
            // Just the value 1 counts as true; a U16 of 2 gives false, as does a missing key.
            result = value.u16 == 1;
            break;
        default:
            clipLog("getClipMetadataBool")
                .log(QV_LOG_ERR, "getClipMetadataBool called on clip with key : ", key,
                     " but result is not a bool");
            break;
        }
    }
    VariantClear(&value);
    return result;
}

// Appends to the caller's list and keeps what is in it. Each of the four values is asked for on
// its own, so one that fails is logged and left out while the others are still added.
void qvBRAW_Clip::getAudioMetadata(qvBRAW_Metadata& metadata) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog("getAudioMetadata"));
    zkComPtr<IBlackmagicRawClipAudio> audio;
    const HRESULT result =
        m_BM != nullptr ? m_BM->QueryInterface(IID_IBlackmagicRawClipAudio, audio.outVoid()) : E_POINTER;
    // Without an audio interface the list stays unchanged.
    if (result != S_OK || !audio) {
        clipLog("getAudioMetadata").log(QV_LOG_ERR, "Impossible to Query IID_IBlackmagicRawClipAudio");
        return;
    }
    // One variable serves three queries in turn; that works because each value is turned into text
    // before the next query overwrites it.
    uint32_t value32 = 0;
    if (audio->GetAudioBitDepth(&value32) == S_OK) {
        clipLog("getAudioMetadata").log(QV_LOG_INFO, "Audio Bit Depth : ", value32);
        metadata.emplace_back("audioBitDepth", std::to_string(value32));
    } else {
        clipLog("getAudioMetadata").log(QV_LOG_ERR, "Impossible to get BitDepth");
    }
    if (audio->GetAudioChannelCount(&value32) == S_OK) {
        clipLog("getAudioMetadata").log(QV_LOG_INFO, "Audio Channel Count : ", value32);
        metadata.emplace_back("audioChannelCount", std::to_string(value32));
    } else {
        clipLog("getAudioMetadata").log(QV_LOG_ERR, "Impossible to get AudioChannelCount");
    }
    if (audio->GetAudioSampleRate(&value32) == S_OK) {
        clipLog("getAudioMetadata").log(QV_LOG_INFO, "Audio Sample Rate : ", value32);
        metadata.emplace_back("audioSampleRate", std::to_string(value32));
    } else {
        clipLog("getAudioMetadata").log(QV_LOG_ERR, "Impossible to get AudioSampleRate");
    }
    uint64_t sampleCount = 0;
    if (audio->GetAudioSampleCount(&sampleCount) == S_OK) {
        clipLog("getAudioMetadata").log(QV_LOG_INFO, "Audio Sample Count : ", sampleCount);
        metadata.emplace_back("audioSampleCount", std::to_string(sampleCount));
    } else {
        clipLog("getAudioMetadata").log(QV_LOG_ERR, "Impossible to get AudioSampleCount");
    }
}

// Returns the frame number of the clip's timecode, or -1 on failure. isDropFrame is written only
// on success, so a caller must test the number before using the flag.
int qvBRAW_Clip::getTimecodeFrames(bool& isDropFrame, bool lock) const {
    OptionalClipLock clipLock(m_bmClipMutex, lock, "getTimecodeFrames");
    // The interface is asked for anew on each call and given back on return, still under the lock
    // if one was taken here.
    zkComPtr<IBlackmagicRawClipEx> clipEx;
    if (m_BM != nullptr)
        m_BM->QueryInterface(IID_IBlackmagicRawClipEx, clipEx.outVoid());
    if (!clipEx) {
        clipLog("getTimecodeFrames").log(QV_LOG_ERR, "Impossible to query ClipEx Interface");
        return -1;
    }
    uint32_t frameNumber = 0;
    // Filled first in place of the caller's flag, which a failing query could otherwise have
    // changed.
    bool dropFrame = false;
    if (clipEx->QueryTimecodeInfo(&frameNumber, &dropFrame) != S_OK) {
        clipLog("getTimecodeFrames").log(QV_LOG_ERR, "Error when getting Timecode Info from BM");
        return -1;
    }
    isDropFrame = dropFrame;
    return static_cast<int>(frameNumber);
}

// The frame index is passed on unchecked; an index the SDK refuses gives an empty text and a log
// entry.
qvUtf8String qvBRAW_Clip::getTimecodeForFrame(uint64_t frame) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog("getTimecodeForFrame"));
    BrawStringRef timecode = nullptr;
    const HRESULT result = m_BM != nullptr ? m_BM->GetTimecodeForFrame(frame, &timecode) : E_POINTER;
    // Taken before the result is looked at, so that a string handed out along with an error goes
    // through takeText as well.
    const qvUtf8String text = zkSdkString::takeText(timecode);
    if (result != S_OK || text.Empty()) {
        clipLog("getTimecodeForFrame")
            .log(QV_LOG_ERR, "getTimecodeForFrame Error : ", qvUtils::getHRESULTerrorMessage(result));
        return qvUtf8String();
    }
    return text;
}

// Picks a fixed set of keys out of the full list and keeps the order of that list. It takes no
// lock itself, as getClipMetadata(all) does so for the reading and the rest works on a local copy.
// On an error or exception the caller gets what was collected, possibly nothing.
qvBRAW_Metadata qvBRAW_Clip::getMostPopularMetadata() {
    static const std::set<std::string> kPopularKeys = {"reel_name", "scene", "take", "good_take",
                                                       "braw_compression_ratio"};
    qvBRAW_Metadata result;
    try {
        qvBRAW_Metadata all;
        if (getClipMetadata(all) != 0)
            return result;
        for (const auto& [key, value] : all) {
            if (kPopularKeys.count(key.Str()) == 0)
                continue;
            // The words true and false become 1 and 0 under any of the keys: good_take "true" is
            // returned as "1", and a scene named "true" would be as well. Other values pass
            // unchanged.
            result.emplace_back(key, value == "false"  ? qvUtf8String("0")
                                     : value == "true" ? qvUtf8String("1")
                                                       : value);
        }
    } catch (const std::exception& error) {
        clipLog("getMostPopularMetadata")
            .log(QV_LOG_ERR, "Error raised when Getting Most Popular Metadata : ", error.what());
    } catch (...) {
        clipLog("getMostPopularMetadata")
            .log(QV_LOG_ERR, "Unknown error raised when Getting Most Popular Metadata ");
    }
    return result;
}

zkAttributes qvBRAW_Clip::getCameraMetadataPrefs() {
    if (m_sourceSettingsInitData != nullptr) {
        // A copy, so switching the flag on below does not alter the settings shared through the
        // pointer.
        zkAttributes prefs = *m_sourceSettingsInitData;
        prefs.useClipAndFrameAttributes = true;
        return prefs;
    }
    clipLog("getCameraMetadataPrefs")
        .log(QV_LOG_ERR, "Impossible to get Camera Metadata Prefs - m_sourceSettingsInitData is nullptr");
    return zkAttributes();
}

// Returns the buffers of the LUT attached to the clip. Callers should set both outputs to null
// beforehand, since they stay untouched when the clip has no LUT, which counts as success.
QvResult qvBRAW_Clip::getLut3DBuffers(void** cpuResource, void** gpuResource, void* context,
                                      void* commandQueue) {
    zkWaitLock<qvMutex> lock(m_bmClipMutex, kMutexLabel, clipLog("getLut3DBuffers"));
    zkComPtr<IBlackmagicRawClipProcessingAttributes> attributes;
    HRESULT result = m_BM != nullptr ? m_BM->QueryInterface(IID_IBlackmagicRawClipProcessingAttributes,
                                                            attributes.outVoid())
                                     : E_POINTER;
    if (result < 0 || !attributes) {
        return QvResult::error(("getLut3DBuffers - Impossible to Query ClipProcessingAttributes - " +
                                qvUtils::getHRESULTerrorMessage(result))
                                   .Str());
    }
    zkComPtr<IBlackmagicRawPost3DLUT> lut;
    result = attributes->GetPost3DLUT(lut.out());
    if (result < 0)
        return QvResult::error(
            ("getLut3DBuffers - Impossible to GetPost3DLUT - " + qvUtils::getHRESULTerrorMessage(result))
                .Str());
    // The query succeeded but gave no LUT: the clip simply has none.
    if (!lut)
        return QvResult::success();
    // The GPU buffer needs both the context and the queue; if either is null only the CPU buffer
    // is fetched. If the GPU query fails, the method returns before asking for the CPU one.
    if (context != nullptr && commandQueue != nullptr) {
        // The SDK reports the kind of GPU resource here; it is not passed on to the caller.
        uint32_t type = 0;
        result = lut->GetResourceGPU(context, commandQueue, &type, gpuResource);
        if (result < 0)
            return QvResult::error(("getLut3DBuffers - Impossible to GetResourceGPU - " +
                                    qvUtils::getHRESULTerrorMessage(result))
                                       .Str());
    }
    result = lut->GetResourceCPU(cpuResource);
    if (result < 0)
        return QvResult::error(
            ("getLut3DBuffers - Impossible to GetResourceCPU - " + qvUtils::getHRESULTerrorMessage(result))
                .Str());
    return QvResult::success();
}

qvUtf8String UpperStr(qvUtf8String text, bool firstLetter, bool all) {
    qvUtf8String result;
    const uint64_t length = text.Length();
    for (uint64_t i = 0; i < length; ++i) {
        const qvUtf8Char ch = text.CharAt(i);
        qvUtf8String piece(ch);
        // A code point of more than one byte is copied unchanged, so an accented first letter
        // stays lower case and the letter after it is not raised in its place. With firstLetter
        // alone "take" becomes "Take"; with all set "iso" becomes "ISO".
        if (ch.Size() == 1 && (all || (firstLetter && i == 0)))
            piece.ToUpperCase();
        result += piece;
    }
    return result;
}

// Turns a key into a label: "good_take" becomes "Good Take" and "braw_compression_ratio" becomes
// "BRAW Compression Ratio".
qvUtf8String qvBRAW_Clip::makeMetadataKeyPretty(const qvUtf8String& key) {
    // Words written wholly in capitals. The comparison is made with the word as it stands in the
    // key, so the entries must be lower case like the keys they are meant for.
    static const std::set<std::string> kAllCapitals = {"braw", "iso", "nd", "id", "3dlut"};
    // The added underscore ends the last word like the others, so the loop needs no extra step
    // after it. For "good_take" the words end at positions 4 and 9. An empty key becomes a single
    // underscore and gives an empty label.
    const qvUtf8String text = key + "_";
    qvUtf8String result;
    const uint64_t length = text.Length();
    uint64_t wordStart = 0;
    for (uint64_t i = 0; i < length; ++i) {
        if (!(text.CharAt(i) == '_'))
            continue;
        // Zero means that no word has been closed yet, so the label does not begin with a space.
        // Two underscores in a row enclose an empty word and give two spaces.
        if (wordStart != 0)
            result += " ";
        const qvUtf8String word = text.Substr(wordStart, i - wordStart);
        result += UpperStr(word, true, kAllCapitals.count(word.Str()) > 0);
        wordStart = i + 1;
    }
    return result;
}
