#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

class TrackGroupXMLInfos;
class PersistentGroupXMLInfos;

// One <Sequence> element with its track groups and link groups.
class SequenceXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String name;
    std::vector<std::weak_ptr<TrackGroupXMLInfos>> trackGroups;
    bool beSequenceIsMergedClip = false;
    std::vector<std::weak_ptr<PersistentGroupXMLInfos>> persistentGroups;
};
