/*
 * Reads one typed value out of the comma-separated keyframe text of an effect parameter. Each
 * typed reader first asks findEffectValueText for the value field, through the header's template,
 * which also passes on the target's keyframe flag. The text is then compared, parsed as one number
 * or split into two, and the target value is written only after that step has succeeded. Missing
 * text is logged in the shared lookup, so the typed readers log only text they cannot parse.
 */
#include "PrProjXML/Analysis/prprojXMLEffectParams.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "Utils/QvLogSite.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace prprojXMLTools {

namespace {

// Stands in for the texts of a null parameter; being a named object, it lets findEffectValueText
// bind a reference without making a temporary.
const qvUtf8String kNoText;

void logMissingValue(const qvUtf8String& effectName, const ComponentParamXMLInfos* param) {
    constexpr QvLogSite log(__FILE__, "fillEffectInfosCommon");
    log.log(QV_LOG_ERR, "Impossible to get Effect Value : ");
    log.log(QV_LOG_ERR, "    - Effect Name : ", effectName);
    log.log(QV_LOG_ERR, "    - Param Name : ", param ? param->Name : kNoText);
    log.log(QV_LOG_ERR, "    - Effect Value Str : ", param ? param->StartKeyframe : kNoText);
}

// `function` is passed in because __func__ taken here would name this helper instead of the reader
// that failed.
void logNotANumber(const qvUtf8String& effectName, const qvUtf8String& valueText, const char* function) {
    const QvLogSite log(__FILE__, function);
    log.log(QV_LOG_ERR, "Effect Value is not a number : ", valueText);
    log.log(QV_LOG_ERR, "    - Effect Name : ", effectName);
}

// Where the leading number of a text starts: after blanks and a '+' sign, as strtod and strtol read.
const char* numberStart(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // std::from_chars rejects a leading '+', so "+5" is read from the '5'. In "+-5" the '+' stays,
    // which makes the parse fail instead of giving -5.
    if (p != end && *p == '+' && (p + 1 == end || p[1] != '-'))
        ++p;
    return p;
}

// The leading number of the text (what follows it is ignored); false when there is none, when it is
// out of range or, for a double, not finite. Never depends on the process locale.
template <typename T>
bool parseLeadingNumber(const qvUtf8String& text, T& out) {
    const char* begin = numberStart(text.Str());
    const char* end = text.Str().data() + text.Size();
    // Parsing goes to a local so that `out` keeps its old value on every failure.
    T parsed{};
    const auto result = std::from_chars(begin, end, parsed);
    // As an int, "12.5" gives 12 because parsing stops at the dot; "abc" consumes nothing and
    // fails.
    if (result.ec != std::errc() || result.ptr == begin)
        return false;
    // std::from_chars accepts "inf" and "nan" for floating types, so these need a test of their
    // own.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(parsed))
            return false;
    }
    out = parsed;
    return true;
}

// The keyframe flag is handled before the number is parsed, so it may have changed even when this
// returns false.
template <typename T>
bool fillNumber(const qvUtf8String& effectName, const std::shared_ptr<ComponentParamXMLInfos>& param,
                EffectParamInfos<T>& target, const char* function) {
    qvUtf8String valueText;
    if (!fillEffectInfosCommon(effectName, param, target, valueText))
        return false;
    if (parseLeadingNumber(valueText, target.value))
        return true;
    logNotANumber(effectName, valueText, function);
    return false;
}

} // namespace

bool findEffectValueText(const qvUtf8String& effectName, const ComponentParamXMLInfos* param,
                         bool& hasKeyframes, qvUtf8String& valueText) {
    const qvUtf8String& keyframes = param ? param->Keyframes : kNoText;
    qvUtf8String chosen = getKeyFrameOnlyIfUnique(keyframes, hasKeyframes);
    // The start keyframe is used only when the keyframe text yields nothing; a chosen keyframe
    // without a second field is reported as missing, with no second try.
    if (chosen.Size() == 0 && param)
        chosen = param->StartKeyframe;
    if (chosen.Size() != 0) {
        // For a text such as "0,42.5,0" field 1 is "42.5".
        std::vector<qvUtf8String> fields = chosen.Split(",");
        if (fields.size() >= 2) {
            valueText = std::move(fields[1]);
            return true;
        }
    }
    logMissingValue(effectName, param);
    return false;
}

bool fillBoolEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                EffectParamInfos<bool>& target) {
    qvUtf8String valueText;
    if (!fillEffectInfosCommon(effectName, param, target, valueText))
        return false;
    // Only the exact text "true" gives true; other text stores false and still counts as read.
    target.value = valueText == "true";
    return true;
}

bool fillIntEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                               const std::shared_ptr<ComponentParamXMLInfos>& param,
                                               EffectParamInfos<int>& target) {
    return fillNumber(effectName, param, target, __func__);
}

bool fillDoubleEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                  const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                  EffectParamInfos<double>& target) {
    return fillNumber(effectName, param, target, __func__);
}

bool fillPointEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                 const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                 EffectParamInfos<std::pair<double, double>>& target) {
    qvUtf8String valueText;
    if (!fillEffectInfosCommon(effectName, param, target, valueText))
        return false;
    const std::vector<qvUtf8String> parts = valueText.Split(":");
    if (parts.size() < 2)
        return false;
    // Both halves are parsed into a local, so a bad second number cannot leave the target half
    // updated: "0.5:0.25" stores (0.5, 0.25), "0.5:x" stores nothing.
    std::pair<double, double> point;
    if (parseLeadingNumber(parts[0], point.first) && parseLeadingNumber(parts[1], point.second)) {
        target.value = point;
        return true;
    }
    logNotANumber(effectName, valueText, __func__);
    return false;
}

} // namespace prprojXMLTools
