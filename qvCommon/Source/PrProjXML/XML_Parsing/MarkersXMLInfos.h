#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"

#include <memory>
#include <vector>

class MarkerXMLInfos;

// The marker list of a clip.
class MarkersXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    std::vector<std::weak_ptr<MarkerXMLInfos>> markers;
};
