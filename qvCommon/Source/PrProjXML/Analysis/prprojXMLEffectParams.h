#pragma once

#include "PrProjXML/Analysis/EffectParamInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <utility>

// Readers that turn an effect parameter's keyframe texts into a typed value. Each returns true when it
// wrote `value`; a missing or non-numeric value text is logged and leaves `value` unchanged.
namespace prprojXMLTools {

// The value text of the parameter: field 1 of its only keyframe, else of its start keyframe. Sets
// `hasKeyframes` when several keyframes animate the parameter.
bool findEffectValueText(const qvUtf8String& effectName, const ComponentParamXMLInfos* param,
                         bool& hasKeyframes, qvUtf8String& valueText);

template <typename T>
bool fillEffectInfosCommon(const qvUtf8String& effectName,
                           const std::shared_ptr<ComponentParamXMLInfos>& param, EffectParamInfos<T>& target,
                           qvUtf8String& valueText) {
    return findEffectValueText(effectName, param.get(), target.hasKeyframes, valueText);
}

bool fillBoolEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                EffectParamInfos<bool>& target);
bool fillIntEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                               const std::shared_ptr<ComponentParamXMLInfos>& param,
                                               EffectParamInfos<int>& target);
bool fillDoubleEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                  const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                  EffectParamInfos<double>& target);
// The value text is "x:y".
bool fillPointEffectParamInfosFromComponentParam(const qvUtf8String& effectName,
                                                 const std::shared_ptr<ComponentParamXMLInfos>& param,
                                                 EffectParamInfos<std::pair<double, double>>& target);

} // namespace prprojXMLTools
