#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"

#include <cstdint>

// One marker; only its start is read.
class MarkerXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    // Premiere ticks; -1 until read.
    int64_t mStartTimeTicks = -1;
};
