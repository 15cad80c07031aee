/*
 * Transfers stored preferences to the clip or frame processing attributes of the Blackmagic RAW
 * SDK. The two fill functions send their values one by one through setAttribute, which packs each
 * into a Variant by way of a toVariant overload and passes it to the interface that is not null.
 * When the SDK does not accept a value, checkAttributeReadOnly decides whether that matters: a
 * read-only attribute is logged and skipped, while another failure goes into the result and ends
 * the fill. Values sent before such a failure stay set.
 */
#include "Manager/AttributesSetter.h"

#include "String/qvBSTR.h"
#include "Utils/QvLogSite.h"
#include "Utils/qvUtils.h"

namespace {

// The overloads are chosen by the C++ type of the value, so the type of a preference field decides
// what the SDK receives. The type tag and the member filled must agree, as the tag tells the
// receiver which member to read.
void toVariant(const uint16_t& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::U16;
    variant.u16 = value;
}

// A bool travels as U16 with the value 1 or 0. Without this overload the call would be ambiguous
// between the numeric ones.
void toVariant(const bool& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::U16;
    variant.u16 = value ? 1 : 0;
}

void toVariant(const int16_t& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::S16;
    variant.s16 = value;
}

void toVariant(const uint32_t& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::U32;
    variant.u32 = value;
}

void toVariant(const float& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::Float32;
    variant.f32 = value;
}

// The Variant takes the string; its VariantClear releases it.
void toVariant(const qvBSTR& value, Variant& variant) {
    variant.type = BlackmagicRawVariantType::String;
    variant.string = BrawStringCreate(value.ToString().c_str());
}

// Takes the array by reference so that its size N is still known when the text is extracted; a
// plain pointer would lose it.
template <size_t N>
qvBSTR textValue(const char (&field)[N]) {
    qvBSTR text;
    text.SetFromUtf8Str(qvUtf8String::FromFixedUtf8CharArray(field).c_str());
    return text;
}

} // namespace

// Writes to result only on failure, so the caller must pass one that does not already hold an
// error. If both interfaces are given, the clip one is used and the frame one is ignored.
template <typename T>
void AttributesSetter::setAttribute(const T& value, const uint32_t& clipAttributeId,
                                    const uint32_t& frameAttributeId, const qvUtf8String& name,
                                    IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                    IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                    QvResult& result) {
    Variant variant;
    VariantInit(&variant);
    toVariant(value, variant);
    if (clipAttributes == nullptr && frameAttributes == nullptr) {
        // The Variant is already filled at this point and may own a string, so this early exit has
        // to clear it too.
        VariantClear(&variant);
        result = QvResult::error(
            ("Impossible to set Attribute for " + name + " !! Both processingAttr are nullptr").Str());
        return;
    }
    // Only the id belonging to the chosen interface is used; the other one may be any value.
    const HRESULT setResult = clipAttributes != nullptr
                                  ? clipAttributes->SetClipAttribute(clipAttributeId, &variant)
                                  : frameAttributes->SetFrameAttribute(frameAttributeId, &variant);
    // Cleared straight after the call, before the branches below, so that none of the returns
    // leaks a string.
    VariantClear(&variant);
    // Only S_OK itself counts as success. Another non-negative code such as S_FALSE continues to
    // the read-only check.
    if (setResult == S_OK)
        return;
    bool readOnly = false;
    const HRESULT check = checkAttributeReadOnly(clipAttributes, frameAttributes, clipAttributeId,
                                                 frameAttributeId, name, readOnly);
    // The flag means something only if the query itself succeeded. Returning without touching
    // result lets the fill functions go on with the next attribute.
    if (check == S_OK && readOnly) {
        QvLogSite(__FILE__, "setAttribute")
            .log(QV_LOG_INFO, "Setting ", name, " Attribute failed but normal : parameter is ReadOnly");
        return;
    }
    // Reports the code of the failed set call, not that of the read-only query after it.
    result = QvResult::error(
        ("Setting " + name + " Attribute failed : " + qvUtils::getHRESULTerrorMessage(setResult)).Str());
}

// The template body is visible only in this source file, so callers elsewhere can link just the
// types instantiated here. A new value type needs both a toVariant overload and an instantiation.
template void AttributesSetter::setAttribute<uint16_t>(const uint16_t&, const uint32_t&, const uint32_t&,
                                                       const qvUtf8String&,
                                                       IBlackmagicRawClipProcessingAttributes*,
                                                       IBlackmagicRawFrameProcessingAttributes*, QvResult&);
template void AttributesSetter::setAttribute<qvBSTR>(const qvBSTR&, const uint32_t&, const uint32_t&,
                                                     const qvUtf8String&,
                                                     IBlackmagicRawClipProcessingAttributes*,
                                                     IBlackmagicRawFrameProcessingAttributes*, QvResult&);
template void AttributesSetter::setAttribute<bool>(const bool&, const uint32_t&, const uint32_t&,
                                                   const qvUtf8String&,
                                                   IBlackmagicRawClipProcessingAttributes*,
                                                   IBlackmagicRawFrameProcessingAttributes*, QvResult&);
template void AttributesSetter::setAttribute<float>(const float&, const uint32_t&, const uint32_t&,
                                                    const qvUtf8String&,
                                                    IBlackmagicRawClipProcessingAttributes*,
                                                    IBlackmagicRawFrameProcessingAttributes*, QvResult&);
template void AttributesSetter::setAttribute<uint32_t>(const uint32_t&, const uint32_t&, const uint32_t&,
                                                       const qvUtf8String&,
                                                       IBlackmagicRawClipProcessingAttributes*,
                                                       IBlackmagicRawFrameProcessingAttributes*, QvResult&);
template void AttributesSetter::setAttribute<int16_t>(const int16_t&, const uint32_t&, const uint32_t&,
                                                      const qvUtf8String&,
                                                      IBlackmagicRawClipProcessingAttributes*,
                                                      IBlackmagicRawFrameProcessingAttributes*, QvResult&);

// Finds the read-only flag as a by-product of asking for the permitted values; the limits and the
// count themselves are thrown away. The return value is that of the last query made, and readOnly
// should be relied on only when it is S_OK.
HRESULT AttributesSetter::checkAttributeReadOnly(IBlackmagicRawClipProcessingAttributes* clipAttributes,
                                                 IBlackmagicRawFrameProcessingAttributes* frameAttributes,
                                                 const uint32_t& clipAttributeId,
                                                 const uint32_t& frameAttributeId, const qvUtf8String& name,
                                                 bool& readOnly) {
    bool isReadOnly = false;
    Variant minimum;
    Variant maximum;
    // The range queries may fill both Variants, so they are initialised first and cleared at the
    // end. There is no return in between that could skip the clearing.
    VariantInit(&minimum);
    VariantInit(&maximum);
    uint32_t count = 0;
    HRESULT last = S_OK;
    if (clipAttributes != nullptr) {
        last = clipAttributes->GetClipAttributeRange(clipAttributeId, &minimum, &maximum, &isReadOnly);
        // If the range query fails, the list query is tried and its code replaces the first one,
        // so a failed range alone is no error. The array is null because only the flag is wanted.
        if (last < 0)
            last = clipAttributes->GetClipAttributeList(clipAttributeId, nullptr, &count, &isReadOnly);
    } else if (frameAttributes != nullptr) {
        // ISO has a list call of its own in the SDK, so it is asked directly without trying a
        // range first.
        if (frameAttributeId == brawFrameAttribute::kIso) {
            last = frameAttributes->GetISOList(nullptr, &count, &isReadOnly);
        } else {
            last = frameAttributes->GetFrameAttributeRange(frameAttributeId, &minimum, &maximum, &isReadOnly);
            if (last < 0)
                last = frameAttributes->GetFrameAttributeList(frameAttributeId, nullptr, &count, &isReadOnly);
        }
    } else {
        // In this case last stays S_OK and the flag false, so the caller sees an attribute that is
        // not read-only. setAttribute returns before it gets here with two null pointers.
        QvLogSite(__FILE__, "checkAttributeReadOnly")
            .log(QV_LOG_ERR, "Clip and Frame Processing Attribute are nullptr !!");
    }
    if (last < 0) {
        QvLogSite(__FILE__, "checkAttributeReadOnly")
            .log(QV_LOG_ERR, "Call to GetClipAttributeRange for ", name,
                 " - IsReadOnly impossible to get : ", qvUtils::getHRESULTerrorMessage(last));
    }
    VariantClear(&minimum);
    VariantClear(&maximum);
    // Assigned after failed queries as well, so the caller's variable is overwritten on every
    // path.
    readOnly = isReadOnly;
    return last;
}

QvResult
AttributesSetter::fillClipProcessingAttributesFromPrefs(IBlackmagicRawClipProcessingAttributes* attributes,
                                                        const zkClipAttributes& prefs) {
    // setAttribute wants both ids, but with a null frame interface the frame id is not looked at.
    // This value just fills the parameter.
    const uint32_t filler = brawFrameAttribute::kIso;
    QvResult result;
    // Being generic, the lambda keeps the type of each preference, which selects the matching
    // toVariant. It returns false on the first error, and the chained conditions below then stop:
    // if Gamut fails, ColorScience stays set and Gamma is not tried.
    const auto set = [&](const auto& value, uint32_t id, const char* name) {
        setAttribute(value, id, filler, name, attributes, nullptr, result);
        return !result.isError;
    };
    const zkGammaControlsValues& curve = prefs.gammaControls;
    const bool custom = prefs.hasCustomGamma();
    if (!set(prefs.colorScience, brawClipAttribute::kColorScience, "ColorScience") ||
        !set(textValue(prefs.gamut), brawClipAttribute::kGamut, "Gamut") ||
        !set(prefs.gamutCompressionEnabled, brawClipAttribute::kGamutCompression, "Gamut Compression") ||
        !set(textValue(prefs.gamma), brawClipAttribute::kGamma, "Gamma"))
        return result;
    // The curve values are sent only with a custom gamma; otherwise these attributes are left as
    // they are in the SDK object.
    if (custom && (!set(curve.contrast, brawClipAttribute::kContrast, "Contrast") ||
                   !set(curve.saturation, brawClipAttribute::kSaturation, "Saturation") ||
                   !set(curve.midpoint, brawClipAttribute::kMidpoint, "Midpoint") ||
                   !set(curve.highlight, brawClipAttribute::kHighlights, "Highlights") ||
                   !set(curve.shadow, brawClipAttribute::kShadows, "Shadows") ||
                   !set(curve.whiteLvl, brawClipAttribute::kWhiteLevel, "WhiteLvl") ||
                   !set(curve.blackLvl, brawClipAttribute::kBlackLevel, "BlackLvl") ||
                   !set(curve.useVideoBlackLvl, brawClipAttribute::kVideoBlackLevel, "Video BlackLvl")))
        return result;
    // Sent with or without a custom gamma, but only if everything before it went through.
    if (!set(prefs.highlightRecovery, brawClipAttribute::kHighlightRecovery, "Highlight Recovery") ||
        !set(textValue(prefs.lut), brawClipAttribute::kLutMode, "LutMode"))
        return result;
    return QvResult::success();
}

QvResult
AttributesSetter::fillFrameProcessingAttributesFromPrefs(IBlackmagicRawFrameProcessingAttributes* attributes,
                                                         const zkFrameAttributes& prefs) {
    // The counterpart of the filler in the clip function: here the clip interface is null, so the
    // clip id is not used.
    const uint32_t filler = brawClipAttribute::kColorScience;
    QvResult result;
    const auto set = [&](const auto& value, uint32_t id, const char* name) {
        // The clip id comes first in the parameter list, so the filler and the real id stand the
        // other way round than in the clip function.
        setAttribute(value, filler, id, name, nullptr, attributes, result);
        return !result.isError;
    };
    // If setting ISO fails, the read-only check goes through GetISOList, while the other three
    // attributes start with the range query. The first real error ends the chain and is returned.
    if (!set(prefs.iso, brawFrameAttribute::kIso, "ISO") ||
        !set(prefs.colorTemp, brawFrameAttribute::kColorTemp, "Color Temp") ||
        !set(prefs.tint, brawFrameAttribute::kTint, "Tint") ||
        !set(prefs.exposure, brawFrameAttribute::kExposure, "Exposure"))
        return result;
    return QvResult::success();
}
