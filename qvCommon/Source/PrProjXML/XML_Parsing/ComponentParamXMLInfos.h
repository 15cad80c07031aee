#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

// One parameter of an effect with its raw keyframe texts, as read from a component-parameter element.
class ComponentParamXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String ParameterID;
    qvUtf8String Name;
    qvUtf8String Keyframes;
    qvUtf8String ParameterControlType;
    qvUtf8String StartKeyframe;
    bool IsTimeVarying = false;
};
