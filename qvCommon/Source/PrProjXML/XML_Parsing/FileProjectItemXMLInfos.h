#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

// One <FileProjectItem> of the project panel.
class FileProjectItemXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String prProID;
    qvUtf8String name;
    qvUtf8String fullPath;
};
