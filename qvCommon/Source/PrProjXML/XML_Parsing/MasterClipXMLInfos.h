#pragma once

#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <vector>

class ClipXMLInfos;
class ComponentChainXMLInfos;
class ClipProjectItemXMLInfos;
class SubClipXMLInfos;

// A master clip: its clips, its component chains and the project items and sub clips that show it.
class MasterClipXMLInfos : public TagXMLInfos {
public:
    void log() const override;

    qvUtf8String Name;
    std::vector<std::weak_ptr<ClipXMLInfos>> clips;
    std::weak_ptr<ComponentChainXMLInfos> videoComponentChain;
    std::vector<std::weak_ptr<ComponentChainXMLInfos>> audioComponentChains;
    bool MulticamEnabled = false;
    // Also set by a non-empty original name: the master clip is a component of a merged clip.
    bool IsComponentMasterClip = false;
    qvUtf8String ComponentMasterClipOriginalName;
    // Filled by the project items and sub clips that refer to this master clip.
    std::vector<std::weak_ptr<ClipProjectItemXMLInfos>> clipProjectItems;
    std::vector<std::weak_ptr<SubClipXMLInfos>> subClips;
};
