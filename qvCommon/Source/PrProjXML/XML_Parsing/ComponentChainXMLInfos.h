#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"

#include <memory>
#include <vector>

class FilterComponentXMLInfos;

// The ordered effects of a master clip or of a track item.
class ComponentChainXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    bool isAudio = false;
    std::vector<std::weak_ptr<FilterComponentXMLInfos>> components;
};
