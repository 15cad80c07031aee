/*
 * Describes an effect as a node that can nest through its sub-components, linked weakly to the
 * records it uses.
 */
#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

// Forward declarations are enough here, because these types appear only inside weak pointers.
class ClipProjectItemXMLInfos;
class ComponentParamXMLInfos;
class SubClipXMLInfos;

// One effect: its parameters, its sub-components and the sub clips it depends on.
class FilterComponentXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String DisplayName;
    bool Bypass = false;
    qvUtf8String MatchName;
    qvUtf8String FilterMatchName;
    qvUtf8String VideoFilterType;
    // Does not keep the style item alive, so lock it and check the result before use.
    std::weak_ptr<ClipProjectItemXMLInfos> parentStyle;
    std::vector<std::weak_ptr<SubClipXMLInfos>> subClips;
    std::vector<std::weak_ptr<ComponentParamXMLInfos>> params;
    std::vector<std::weak_ptr<FilterComponentXMLInfos>> subComponents;
};
