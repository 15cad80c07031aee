#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

class ClipTrackItemXMLInfos;

// One <PersistentGroup> or <Link>: clip track items that move together.
class PersistentGroupXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    std::vector<std::weak_ptr<ClipTrackItemXMLInfos>> trackItems;
};
