#pragma once

#include "PrProjXML/Fix/FixProject.h"
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Hand-written source elements and helpers to bind actions directly and read what planners register.
namespace dmtest {

// The boundary lines of a media or sequence source.
inline std::vector<std::string> boundaries(const std::string& start, const std::string& end, bool hard) {
    return {"<StartBoundary>" + start + "</StartBoundary>", "<EndBoundary>" + end + "</EndBoundary>",
            std::string("<BoundariesAreHard>") + (hard ? "true" : "false") + "</BoundariesAreHard>"};
}

// Medium "<name>-media" at `path`, media source "<name>-src" with `sourceLines`, video clip "<name>-clip".
inline std::string sourcedClip(const std::string& name, const std::string& path,
                               const std::vector<std::string>& sourceLines = {},
                               const std::vector<std::string>& clipLines = {}) {
    std::vector<std::string> source = {"<MediaSource Version=\"4\">", uref("Media", name + "-media"),
                                       "</MediaSource>"};
    source.insert(source.end(), sourceLines.begin(), sourceLines.end());
    return element("Media", "ObjectUID", name + "-media", {"<FilePath>" + path + "</FilePath>"}) +
           element("VideoMediaSource", "ObjectID", name + "-src", source) +
           sourceClip("VideoClip", name + "-clip", name + "-src", clipLines);
}

// Master clip "<item>-mc" over `clips` with `extra` lines, shown by clip project item `item`.
inline std::string itemOverClips(const std::string& item, const std::vector<std::string>& clips,
                                 const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<Clips Version=\"1\">"};
    for (size_t i = 0; i < clips.size(); ++i)
        lines.push_back(indexed("Clip", static_cast<int>(i), "ObjectRef", clips[i]));
    lines.push_back("</Clips>");
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element("MasterClip", "ObjectUID", item + "-mc", lines) +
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
