#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>

class ClipXMLInfos;
class MasterClipXMLInfos;

// A sub clip: a named view on one clip of a master clip.
class SubClipXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String Name;
    std::weak_ptr<ClipXMLInfos> clip;
    std::weak_ptr<MasterClipXMLInfos> masterClip;
};
