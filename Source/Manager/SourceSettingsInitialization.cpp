/*
 * Fills the clip's settings record with the limits, choices and current values that the Blackmagic
 * RAW SDK reports, in two passes. The clip pass holds the clip's mutex and goes from camera name,
 * timecode and sidecar state to the processing attributes, which need the camera name for the tone
 * curves. The frame pass reads ISO, colour temperature, tint and exposure from a frame. Both stop
 * at the first failed step and hand its QvResult up. Small helpers do one attribute each, and
 * tables or step records tell them which SDK attribute, record field and expected range belong
 * together.
 */
#include "Manager/SourceSettingsInitialization.h"

#include "Manager/lockAndLogWait.h"
#include "Manager/zkComPtr.h"
#include "Manager/zkSdkString.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

#include <exception>
#include <string>
#include <vector>

namespace {

// Appended directly to an attribute's name, hence the leading space. The same words go to the log
// and into the returned error.
const char* const kReadOnlyTail =
    " is Read Only for this clip - We didn't know it could happen and that would need to "
    "be handled !";

QvResult failure(const qvUtf8String& text) {
    return QvResult::error(text.Str());
}

qvUtf8String fixed6(double value) {
    return qvUtf8String::DoubleToString(value, 6);
}

// Variants given back to the SDK's VariantClear when they go.
class Variants {
public:
    // Each variant is initialised before the SDK sees it, because the destructor clears them all,
    // including those a failed call never filled. A count of 0 is allowed and gives an empty set.
    explicit Variants(size_t count = 1) : m_values(count) {
        for (Variant& value : m_values)
            VariantInit(&value);
    }
    ~Variants() {
        for (Variant& value : m_values)
            VariantClear(&value);
    }
    // A copy would hold the same SDK strings and clear them a second time. With the destructor and
    // these deletions there is no move either, so readList hands its result over in a unique_ptr.
    Variants(const Variants&) = delete;
    Variants& operator=(const Variants&) = delete;

    Variant* data() { return m_values.data(); }
    // The index isn't checked; callers stay below the count they built the set with.
    Variant& operator[](size_t index) { return m_values[index]; }

private:
    std::vector<Variant> m_values;
};

// The messages for one readList call, filled by position, so the order of the fields matters. An
// oversized list uses two of them: tooLong goes to the log followed by the count, sizeFailure is
// what the caller gets back.
struct ListTexts {
    const char* lengthFailure;
    const char* readOnly;
    const char* tooLong;
    const char* sizeFailure;
    const char* listFailure;
};

// Reads a clip attribute's list of choices; its count is stored once it passed the cap, then lowered
// to what the SDK filled.
QvResult readList(IBlackmagicRawClipProcessingAttributes& attributes, uint32_t attribute, uint32_t cap,
                  uint32_t& countField, const ListTexts& texts, std::unique_ptr<Variants>& values) {
    uint32_t count = 0;
    bool readOnly = false;
    // The first call passes no array and so asks only for the length and the read-only flag. Both
    // are judged before anything is allocated.
    if (attributes.GetClipAttributeList(attribute, nullptr, &count, &readOnly) < 0)
        return failure(texts.lengthFailure);
    if (readOnly) {
        QvLogSite(__FILE__, "initClipSourceSettingsInitDataSharedPrefs").log(QV_LOG_ERR, texts.readOnly);
        return failure(texts.readOnly);
    }
    if (count > cap) {
        QvLogSite(__FILE__, "initClipSourceSettingsInitDataSharedPrefs")
            .log(QV_LOG_ERR, texts.tooLong, count);
        return failure(texts.sizeFailure);
    }
    // Replaces the list of an earlier call, whose variants are cleared at that moment. Callers
    // that reuse one pointer must have finished with the previous list.
    values = std::make_unique<Variants>(count);
    // An empty list skips the second call and counts as a success, with a stored count of 0.
    if (count > 0 && attributes.GetClipAttributeList(attribute, values->data(), &count, &readOnly) < 0)
        return failure(texts.listFailure);
    // The second call may have changed count, so it is bounded again: callers loop up to this
    // field when they fill the record's lists. With a cap of 8, a first answer of 5 and a second
    // of 4, the field becomes 4.
    countField = std::min(count, cap);
    return QvResult::success();
}

// Fills a variant that belongs to the caller, whose Variants clears it at the end of its scope,
// also after a failure.
QvResult readValue(IBlackmagicRawClipProcessingAttributes& attributes, uint32_t attribute, Variant& value,
                   const qvUtf8String& failureText) {
    if (attributes.GetClipAttribute(attribute, &value) < 0)
        return failure(failureText);
    return QvResult::success();
}

// The range is read for its read-only flag; the value is nonzero for true.
QvResult readBool(IBlackmagicRawClipProcessingAttributes& attributes, uint32_t attribute,
                  const qvUtf8String& name, bool& target, bool& readOnly) {
    // The flag is only reported here; whether a read-only attribute is an error is left to the
    // caller. It is reset first so that the caller doesn't see an old value.
    readOnly = false;
    Variants range(2);
    if (attributes.GetClipAttributeRange(attribute, &range[0], &range[1], &readOnly) < 0)
        return failure("Impossible to get " + name + " Range from BM");
    Variants value;
    const QvResult read =
        readValue(attributes, attribute, value[0], "Impossible to get " + name + " from BM");
    // On a failed read the target keeps its earlier value.
    if (!read.isError)
        target = value[0].u16 != 0;
    return read;
}

// Describes one float control. The member pointer picks the same field in three places of the
// record: the minimum, the maximum and the clip's current values. The name serves only the error
// and log texts.
struct FloatStep {
    uint32_t attribute;
    const char* name;
    float zkGammaControlsValues::*field;
    float usualMinimum;
    float usualMaximum;
};

// Checks in a fixed order: the range must be readable, then equal to the usual one, then writable,
// and only then is the current value read. The limits are stored before the comparison, so a
// failure leaves them in the record.
QvResult readFloat(IBlackmagicRawClipProcessingAttributes& attributes, const FloatStep& step,
                   zkSettingsInitData& settings) {
    const qvUtf8String name = step.name;
    Variants range(2);
    bool readOnly = false;
    if (attributes.GetClipAttributeRange(step.attribute, &range[0], &range[1], &readOnly) < 0)
        return failure("Impossible to get " + name + " Range from BM");
    const float minimum = range[0].f32;
    const float maximum = range[1].f32;
    settings.gammaControlsMin.*step.field = minimum;
    settings.gammaControlsMax.*step.field = maximum;
    // The comparison is exact, with no tolerance. For contrast, 0.002f to 1.998f passes, while a
    // maximum of 2.0f fails the clip.
    if (minimum != step.usualMinimum || maximum != step.usualMaximum)
        return failure("BM " + name + " Range different than usual : [" + fixed6(minimum) + " - " +
                       fixed6(maximum));
    if (readOnly) {
        QvLogSite(__FILE__, "operator()").log(QV_LOG_ERR, name, kReadOnlyTail);
        return failure(name + kReadOnlyTail);
    }
    Variants value;
    const QvResult read =
        readValue(attributes, step.attribute, value[0], "Impossible to get " + name + " from BM");
    if (!read.isError)
        settings.clipAttributes.gammaControls.*step.field = value[0].f32;
    return read;
}

// The controls are read in this order and the first failure ends the pass. The limits differ
// between rows, for example a highlight minimum of 0.0 against 0.002 for shadows, so a new row
// needs its own pair.
const FloatStep kFloatSteps[] = {
    {brawClipAttribute::kContrast, "Constrast", &zkGammaControlsValues::contrast, 0.002f, 1.998f},
    {brawClipAttribute::kSaturation, "Saturation", &zkGammaControlsValues::saturation, 0.0f, 4.0f},
    {brawClipAttribute::kMidpoint, "Midpoint", &zkGammaControlsValues::midpoint, 0.0f, 1.0f},
    {brawClipAttribute::kHighlights, "Highlights", &zkGammaControlsValues::highlight, 0.0f, 1.998f},
    {brawClipAttribute::kShadows, "Shadows", &zkGammaControlsValues::shadow, 0.002f, 2.0f},
    {brawClipAttribute::kWhiteLevel, "WhiteLevel", &zkGammaControlsValues::whiteLvl, 0.0f, 2.0f},
    {brawClipAttribute::kBlackLevel, "BlackLevel", &zkGammaControlsValues::blackLvl, -1.0f, 1.0f},
};

// A variant of another type gives an empty text instead of having its string member read. The
// pointer comes from the variant's own string, so use it before that variant is cleared.
const char* variantText(const Variant& value) {
    return value.type == BlackmagicRawVariantType::String ? BrawStringGetUtf8(value.string) : "";
}

// The SDK's tone curves of every gamma under each colour science the clip offers.
void readToneCurves(IBlackmagicRawToneCurve& curves, const qvBSTR& cameraType, Variants& gammas,
                    zkSettingsInitData& settings) {
    const zkSdkString camera(cameraType);
    for (uint32_t i = 0; i < settings.gammaCount; ++i) {
        // The name has to reach the record before the variant is cleared at the end of the loop
        // body; the SDK string for the query is then built from the record's text.
        zkSetText(settings.gammaList[i], variantText(gammas[i]));
        const zkSdkString gamma(settings.gammaList[i]);
        for (uint32_t science = 0; science < settings.colorScienceCount; ++science) {
            zkGammaControlsValues& curve = settings.gammaControlsPerPreset[science][i].second;
            uint16_t videoBlackLevel = 0;
            const HRESULT result =
                curves.GetToneCurve(camera.get(), gamma.get(), settings.colorScienceList[science],
                                    &curve.contrast, &curve.saturation, &curve.midpoint, &curve.highlight,
                                    &curve.shadow, &curve.blackLvl, &curve.whiteLvl, &videoBlackLevel);
            // A pair the SDK refuses doesn't fail the clip. Its flag becomes false, and readers
            // must look at it before using the curve values beside it.
            settings.gammaControlsPerPreset[science][i].first = result >= 0;
            curve.useVideoBlackLvl = videoBlackLevel != 0;
        }
        VariantClear(&gammas[i]);
    }
}

// Reads the attributes in an order that matters in one place: colour sciences come before gammas,
// because the tone curves combine the two lists. It relies on the caller for a non-null SDK clip,
// a record and the held mutex.
QvResult readSharedPrefs(qvBRAW_Clip& clip, IBlackmagicRaw* codec, const qvBSTR& cameraType) {
    zkSettingsInitData& settings = *clip.m_sourceSettingsInitData;
    zkComPtr<IBlackmagicRawClipProcessingAttributes> attributes;
    clip.m_BM->CloneClipProcessingAttributes(attributes.out());
    // Success is judged by the pointer received, not by the call's return value.
    if (!attributes)
        return failure("BM Query Clip Processing Attributes error");
    // One holder serves the three lists in turn; each is copied into the record before the next
    // readList replaces it.
    std::unique_ptr<Variants> list;
    QvResult result = readList(*attributes, brawClipAttribute::kColorScience,
                               zkSettingsInitData::kMaxColorSciences, settings.colorScienceCount,
                               {"BM Query Color Science List length error",
                                "Color Science is Read Only for this clip - We didn't know it could happen "
                                "and that would need to be handled !",
                                "Color Version list length is superior to the max length allowed. Length : ",
                                "BM Color Science List Size error", "BM Query Color Science List error"},
                               list);
    if (result.isError)
        return result;
    for (uint32_t i = 0; i < settings.colorScienceCount; ++i)
        settings.colorScienceList[i] = (*list)[i].u16;
    // The lists above hold the choices; this and the similar reads below fetch the value the clip
    // currently uses.
    Variants value;
    if ((result = readValue(*attributes, brawClipAttribute::kColorScience, value[0],
                            "Impossible to get ColorScienceGen from BM"))
            .isError)
        return result;
    settings.clipAttributes.colorScience = value[0].u16;
    result = readList(
        *attributes, brawClipAttribute::kGamut, zkSettingsInitData::kMaxGamuts, settings.gamutCount,
        {"BM Query Gamut List Length error",
         "Gamut is Read Only for this clip - We didn't know it could happen and that would "
         "need to be handled !",
         "Gamut list length is superior to the max length allowed. Length : ", "BM Gamut List Size error",
         "BM Query Gamut List error"},
        list);
    if (result.isError)
        return result;
    for (uint32_t i = 0; i < settings.gamutCount; ++i)
        zkSetText(settings.gamutList[i], variantText((*list)[i]));
    Variants gamut;
    if ((result =
             readValue(*attributes, brawClipAttribute::kGamut, gamut[0], "Impossible to get Gamut from BM"))
            .isError)
        return result;
    zkSetText(settings.clipAttributes.gamut, variantText(gamut[0]));
    Variants compression;
    if ((result = readValue(*attributes, brawClipAttribute::kGamutCompression, compression[0],
                            "Impossible to get Gamut Compression Enabled from BM"))
            .isError)
        return result;
    settings.clipAttributes.gamutCompressionEnabled = compression[0].u16 != 0;
    result = readList(
        *attributes, brawClipAttribute::kGamma, zkSettingsInitData::kMaxGammas, settings.gammaCount,
        {"BM Query Gamma List length error",
         "Gamma is Read Only for this clip - We didn't know it could happen and that would "
         "need to be handled !",
         "Gamma list length is superior to the max length allowed. Length : ", "BM Gamma List Size error",
         "BM Query Gamma List error"},
        list);
    if (result.isError)
        return result;
    // The tone curve interface is asked of the codec, not of the clip, which is why the codec is
    // passed all the way down.
    zkComPtr<IBlackmagicRawToneCurve> curves;
    if (codec->QueryInterface(IID_IBlackmagicRawToneCurve, curves.outVoid()) < 0 || !curves)
        return failure("BM Query Tone Curve error");
    // Consumes the gamma list: its variants are cleared on the way, so take the names from the
    // record afterwards.
    readToneCurves(*curves, cameraType, *list, settings);
    curves.reset();
    Variants gamma;
    if ((result =
             readValue(*attributes, brawClipAttribute::kGamma, gamma[0], "Impossible to get Gamma from BM"))
            .isError)
        return result;
    zkSetText(settings.clipAttributes.gamma, variantText(gamma[0]));
    // A read-only highlight recovery is accepted and recorded, unlike the video black level
    // further down, where the same flag is fatal.
    result = readBool(*attributes, brawClipAttribute::kHighlightRecovery, "Highlight Recovery",
                      settings.clipAttributes.highlightRecovery, settings.highlightRecoveryIsReadOnly);
    if (result.isError)
        return result;
    for (const FloatStep& step : kFloatSteps) {
        if ((result = readFloat(*attributes, step, settings)).isError)
            return result;
    }
    bool videoBlackReadOnly = false;
    result = readBool(*attributes, brawClipAttribute::kVideoBlackLevel, "Video BlackLvl",
                      settings.clipAttributes.gammaControls.useVideoBlackLvl, videoBlackReadOnly);
    // Tested before the result, so a read-only flag is what gets reported even if reading the
    // value failed too.
    if (videoBlackReadOnly) {
        const qvUtf8String text = qvUtf8String("Video BlackLvl") + kReadOnlyTail;
        QvLogSite(__FILE__, "initClipSourceSettingsInitDataSharedPrefs").log(QV_LOG_ERR, text);
        return failure(text);
    }
    if (result.isError)
        return result;
    Variants lut;
    if ((result = readValue(*attributes, brawClipAttribute::kLutMode, lut[0],
                            "Impossible to get LUT Mode from BM"))
            .isError)
        return result;
    zkSetText(settings.clipAttributes.lut, variantText(lut[0]));
    // For both LUTs the success of the call is the answer. A failure means not available and isn't
    // an error; the value itself is dropped with its variant.
    Variants embedded;
    settings.embeddedLutAvailable =
        attributes->GetClipAttribute(brawClipAttribute::kEmbeddedLut, &embedded[0]) >= 0;
    Variants sidecar;
    settings.sidecarLutAvailable =
        attributes->GetClipAttribute(brawClipAttribute::kSidecarLut, &sidecar[0]) >= 0;
    return QvResult::success();
}

// Passes the camera name back through cameraType, which the caller owns and releases. The null
// test on the SDK clip here also covers the later steps that use it without testing.
QvResult readClipSettings(qvBRAW_Clip& clip, IBlackmagicRaw* codec, qvBSTR& cameraType) {
    zkSettingsInitData& settings = *clip.m_sourceSettingsInitData;
    BrawStringRef camera = nullptr;
    if (clip.m_BM == nullptr || clip.m_BM->GetCameraType(&camera) < 0) {
        // On failure the reference is released here, and it is still null if the SDK clip was
        // missing. After a success it goes to takeText instead; the timecode below follows the
        // same pattern.
        BrawStringRelease(camera);
        return failure("BM Get Camera Name error");
    }
    cameraType.SetFromUtf8Str(zkSdkString::takeText(camera).c_str());
    BrawStringRef timecode = nullptr;
    if (clip.m_BM->GetTimecodeForFrame(0, &timecode) < 0) {
        BrawStringRelease(timecode);
        return failure("BM Get Timecode error");
    }
    zkSetText(settings.timecode, zkSdkString::takeText(timecode).c_str());
    settings.timecodeFrames = clip.getTimecodeFrames(settings.timecodeIsDropFrame, false);
    bool sidecar = false;
    // Read into a local so that the record changes only after the call succeeded.
    const HRESULT result = clip.m_BM->GetSidecarFileAttached(&sidecar);
    if (result < 0)
        return failure("BM GetSidecarFileAttached error : " + qvUtils::getHRESULTerrorMessage(result));
    settings.hasSidecar = sidecar;
    // Goes through the public method rather than readSharedPrefs, so an exception in that part
    // comes back as an error result and is logged below like the others.
    const QvResult shared =
        SourceSettingsInitialization::initClipSourceSettingsInitDataSharedPrefs(clip, codec, cameraType);
    if (shared.isError) {
        QvLogSite(__FILE__, "initClipSourceSettingsInitData")
            .log(QV_LOG_ERR, "Error raised in initClipSourceSettingsInitDataSharedPrefs");
    }
    return shared;
}

// These overloads let readFrameAttribute build its range message for each type it is used with.
// Another attribute type needs an overload here, or an implicit conversion may decide the text.
std::string rangeText(uint32_t value) {
    return std::to_string(value);
}

std::string rangeText(int16_t value) {
    return std::to_string(value);
}

std::string rangeText(float value) {
    return fixed6(value).Str();
}

// One frame attribute: its range, which must be the usual one, its read-only flag (fatal when the
// program would need to change it) and the camera's value.
template <typename T>
struct FrameStep {
    uint32_t attribute;
    const char* name;
    // Selects the variant member that holds this type. It must match what the SDK stores for the
    // attribute, since the variant's type tag isn't checked.
    T Variant::*member;
    T usualMinimum;
    T usualMaximum;
    bool readOnlyFails;
};

// The frame counterpart of readFloat, with the destinations passed as references. Minimum and
// maximum are written before the range is judged, the read-only flag after the checks, and the
// value last.
template <typename T>
QvResult readFrameAttribute(IBlackmagicRawFrameProcessingAttributes& attributes, const FrameStep<T>& step,
                            T& minimum, T& maximum, bool& readOnly, T& value) {
    const qvUtf8String name = step.name;
    Variants range(2);
    bool rangeReadOnly = false;
    if (attributes.GetFrameAttributeRange(step.attribute, &range[0], &range[1], &rangeReadOnly) < 0)
        return failure("Impossible to get " + name + " Range from BM");
    minimum = range[0].*step.member;
    maximum = range[1].*step.member;
    // Exact comparison again: a colour temperature range of 2000 to 50000 passes, 2500 to 50000 is
    // refused.
    if (minimum != step.usualMinimum || maximum != step.usualMaximum) {
        return failure("BM " + name + " Range different than usual : [" + rangeText(minimum) + " - " +
                       rangeText(maximum));
    }
    // Colour temperature and tint pass false here and simply record the flag. Exposure passes
    // true, so a read-only exposure ends the frame pass.
    if (rangeReadOnly && step.readOnlyFails) {
        QvLogSite(__FILE__, "getFrameInfosFromBM").log(QV_LOG_ERR, name, kReadOnlyTail);
        return failure(name + kReadOnlyTail);
    }
    readOnly = rangeReadOnly;
    Variants current;
    if (attributes.GetFrameAttribute(step.attribute, &current[0]) < 0)
        return failure("Impossible to get " + name + " from BM");
    value = current[0].*step.member;
    return QvResult::success();
}

// Writes into the record as it goes and undoes nothing. If exposure fails, ISO, colour temperature
// and tint are already stored, so the result has to be checked before the record is used.
QvResult readFrameSettings(IBlackmagicRawFrameProcessingAttributes& attributes,
                           zkSettingsInitData& settings) {
    uint32_t count = 0;
    bool readOnly = false;
    if (attributes.GetISOList(nullptr, &count, &readOnly) < 0)
        return failure("BM Query ISO List length error");
    // The cap is checked before the second call because that call writes into a fixed array of
    // kMaxIsos entries.
    if (count > zkSettingsInitData::kMaxIsos) {
        QvLogSite(__FILE__, "getFrameInfosFromBM")
            .log(QV_LOG_ERR, "ISO list length is superior to the max length allowed. Length : ", count);
        return failure("BM ISO List Size error");
    }
    uint32_t isos[zkSettingsInitData::kMaxIsos] = {};
    if (attributes.GetISOList(isos, &count, &readOnly) < 0)
        return failure("BM Query ISO List error");
    // The flag of the second call is the one kept. Unlike a clip list, a read-only ISO list isn't
    // an error.
    settings.isoIsReadOnly = readOnly;
    // Bounded again since the second call may have changed count; exactly this many entries are
    // copied.
    settings.isoCount = std::min(count, zkSettingsInitData::kMaxIsos);
    std::copy(isos, isos + settings.isoCount, settings.isoList);
    Variants iso;
    if (attributes.GetFrameAttribute(brawFrameAttribute::kIso, &iso[0]) < 0)
        return failure("Impossible to get ISO from BM");
    settings.frameAttributes.iso = iso[0].u32;
    QvResult result = readFrameAttribute<uint32_t>(
        attributes, {brawFrameAttribute::kColorTemp, "ColorTemp", &Variant::u32, 2000, 50000, false},
        settings.colorTempMin, settings.colorTempMax, settings.colorTempIsReadOnly,
        settings.frameAttributes.colorTemp);
    if (result.isError)
        return result;
    result = readFrameAttribute<int16_t>(
        attributes, {brawFrameAttribute::kTint, "Tint", &Variant::s16, -150, 150, false}, settings.tintMin,
        settings.tintMax, settings.tintIsReadOnly, settings.frameAttributes.tint);
    if (result.isError)
        return result;
    // Only fills the parameter: a read-only exposure has already failed inside the call, so the
    // flag is false whenever the call succeeds.
    bool exposureReadOnly = false;
    return readFrameAttribute<float>(
        attributes, {brawFrameAttribute::kExposure, "Exposure", &Variant::f32, -5.0f, 5.0f, true},
        settings.exposureMin, settings.exposureMax, exposureReadOnly, settings.frameAttributes.exposure);
}

} // namespace

// Checks its two preconditions before taking the lock; a null codec returns with the clip's record
// left as it was. From the lock on, each failure ends in the same cleanup below.
QvResult SourceSettingsInitialization::initClipSourceSettingsInitData(qvBRAW_Clip& clip,
                                                                      IBlackmagicRaw* codec) {
    if (codec == nullptr)
        return failure("initClipSSInitData - in_codec is nullptr");
    if (clip.m_sourceSettingsInitData == nullptr)
        return failure("initClipSSInitData - m_sourceSettingsInitData should have already been allocated");
    // Held until the function returns, so the reads and the dropping of a failed record happen
    // under one lock. The helpers rely on it and don't lock again.
    zkWaitLock<qvMutex> lock(clip.m_bmClipMutex, "io_clip.m_bmClipMutex",
                             QvLogSite(__FILE__, "initClipSourceSettingsInitData"));
    // Declared outside the try block so that it can be released after a failure as well as after a
    // success.
    qvBSTR cameraType;
    QvResult result;
    // Exceptions become results here instead of leaving the function, so the cleanup after the
    // handlers runs in those cases too.
    try {
        result = readClipSettings(clip, codec, cameraType);
    } catch (const std::exception& error) {
        result =
            failure(qvUtf8String("Exception raised in initClipSourceSettingsInitData : ") + error.what());
    } catch (...) {
        result = failure("Unknown Error raised in initClipSourceSettingsInitData");
    }
    // A half-filled record must not stay in the clip. After a failure the pointer is null, and
    // another attempt needs a newly allocated record, as the check at the top demands.
    if (result.isError)
        clip.m_sourceSettingsInitData.reset();
    cameraType.release();
    return result;
}

// Turns exceptions into results but leaves the record in place on failure; dropping it is up to
// the caller. It tests none of its arguments.
QvResult SourceSettingsInitialization::initClipSourceSettingsInitDataSharedPrefs(qvBRAW_Clip& clip,
                                                                                 IBlackmagicRaw* codec,
                                                                                 const qvBSTR& cameraType) {
    try {
        return readSharedPrefs(clip, codec, cameraType);
    } catch (const std::exception& error) {
        return failure(qvUtf8String("Exception raised : ") + error.what());
    } catch (...) {
        return failure("Unknown Error raised");
    }
}

// Takes its own share of the record, which therefore lives until the call ends even if the clip
// lets go of it meanwhile.
QvResult SourceSettingsInitialization::getFrameInfosFromBM(IBlackmagicRawFrame* frame,
                                                           std::shared_ptr<zkSettingsInitData> settings) {
    zkComPtr<IBlackmagicRawFrameProcessingAttributes> attributes;
    // The order counts: the null tests come first because the query goes through the frame. The
    // four cases share one error text, so the message doesn't tell a missing record from a refused
    // interface.
    if (frame == nullptr || settings == nullptr ||
        frame->QueryInterface(IID_IBlackmagicRawFrameProcessingAttributes, attributes.outVoid()) < 0 ||
        !attributes)
        return failure("BM Query Frame Processing Attributes error");
    return readFrameSettings(*attributes, *settings);
}
