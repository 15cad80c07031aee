#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <map>

// One root bin, bin or smart bin of the project panel.
class BinProjectItemXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    bool isRoot = false;
    bool isSmartBin = false;
    qvUtf8String prProID;
    qvUtf8String name;
    // Child index to the ObjectUID of the child project item.
    std::map<int, qvUtf8String> items;
};
