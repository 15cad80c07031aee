#pragma once

#include "../AnalysisFixture.h"
#include "PrProjXML/Fix/FixProject.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Hand-written effect elements and helpers to bind actions directly and read what planners register.
namespace dmtest {

inline std::string keyframedParam(const std::string& id, const std::string& keyframes) {
    std::vector<std::string> lines = {"<ParameterID>1</ParameterID>"};
    if (!keyframes.empty())
        lines.push_back("<Keyframes>" + keyframes + "</Keyframes>");
    return xmlElement("VideoComponentParam", "ObjectID", id, lines);
}

inline std::string filterComponent(const std::string& id, const std::vector<std::string>& params,
                                   const std::vector<std::string>& subComponents = {}) {
    std::vector<std::string> lines = {"<Component Version=\"7\">", "<Params Version=\"1\">"};
    for (size_t i = 0; i < params.size(); ++i)
        lines.push_back(indexed("Param", static_cast<int>(i), "ObjectRef", params[i]));
    lines.push_back("</Params>");
    if (!subComponents.empty()) {
        lines.push_back("<SubComponents Version=\"1\">");
        for (size_t i = 0; i < subComponents.size(); ++i)
            lines.push_back(indexed("SubComponent", static_cast<int>(i), "ObjectRef", subComponents[i]));
        lines.push_back("</SubComponents>");
    }
    lines.push_back("</Component>");
    return xmlElement("VideoFilterComponent", "ObjectID", id, lines);
}

inline std::string componentChain(const std::string& id, const std::vector<std::string>& components) {
    std::vector<std::string> lines = {"<ComponentChain Version=\"3\">", "<Components Version=\"1\">"};
    for (size_t i = 0; i < components.size(); ++i)
        lines.push_back(indexed("Component", static_cast<int>(i), "ObjectRef", components[i]));
    lines.insert(lines.end(), {"</Components>", "</ComponentChain>"});
    return xmlElement("VideoComponentChain", "ObjectID", id, lines);
}

inline std::vector<std::string> ownsChain(const std::string& chain) {
    return {"<ComponentOwner Version=\"1\">", ref("Components", chain), "</ComponentOwner>"};
}

// Medium "<name>-media" at `path`, media source "<name>-src" with `sourceLines`, video clip "<name>-clip".
inline std::string sourcedClip(const std::string& name, const std::string& path,
                               const std::vector<std::string>& sourceLines = {},
                               const std::vector<std::string>& clipLines = {}) {
    std::vector<std::string> source = {"<MediaSource Version=\"4\">", uref("Media", name + "-media"),
                                       "</MediaSource>"};
    source.insert(source.end(), sourceLines.begin(), sourceLines.end());
    std::vector<std::string> clip = {"<Clip Version=\"18\">", ref("Source", name + "-src")};
    clip.insert(clip.end(), clipLines.begin(), clipLines.end());
    clip.push_back("</Clip>");
    return xmlElement("Media", "ObjectUID", name + "-media", {"<FilePath>" + path + "</FilePath>"}) +
           xmlElement("VideoMediaSource", "ObjectID", name + "-src", source) +
           xmlElement("VideoClip", "ObjectID", name + "-clip", clip);
}

// Master clip "<item>-mc" over `clips` with `extra` lines, shown by clip project item `item`.
inline std::string itemOverClips(const std::string& item, const std::vector<std::string>& clips,
                                 const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<Clips Version=\"1\">"};
    for (size_t i = 0; i < clips.size(); ++i)
        lines.push_back(indexed("Clip", static_cast<int>(i), "ObjectRef", clips[i]));
    lines.push_back("</Clips>");
    lines.insert(lines.end(), extra.begin(), extra.end());
    return xmlElement("MasterClip", "ObjectUID", item + "-mc", lines) +
           clipProjectItem(item, item + "-node", item + "-mc");
}

// Puts `action` in group "g" and binds it to the record `id` of `map`, as the mapping would.
template <typename Action>
std::shared_ptr<Action> bindAction(FixProject& fix, PRPROJ_ACTION_ID kind, TagXMLInfosMap& map,
                                   const std::string& id, std::shared_ptr<Action> action = nullptr) {
    if (!action)
        action = std::make_shared<Action>();
    action->id = kind;
    action->groupKey = "g";
    fix.getOrCreateAction("g")->at(kind)->push_back(action);
    fix.tagToAction[kind][map.at(qvUtf8String(id))] = action;
    return action;
}

// The ids registered under `kind`, sorted; with `action` set, only those registered for it.
inline std::vector<std::string> registeredIds(const FixProject& fix, PRPROJ_ACTION_ID kind,
                                              const std::shared_ptr<PrProjAction>& action = nullptr) {
    std::vector<std::string> ids;
    for (const auto& [id, registered] : fix.idToAction.at(kind))
        if (!action || registered == action)
            ids.push_back(id.Str());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace dmtest
