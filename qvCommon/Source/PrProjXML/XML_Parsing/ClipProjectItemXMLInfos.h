#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>

class MasterClipXMLInfos;

// One clip, style or preset item of the project panel, with the master clip it shows.
class ClipProjectItemXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String prProID;
    qvUtf8String name;
    std::weak_ptr<MasterClipXMLInfos> masterClip;
    bool isStyle = false;
    bool isPreset = false;
    bool beProjectReferenceClip = false;
    qvUtf8String columnPropertyTextLabel;
};
