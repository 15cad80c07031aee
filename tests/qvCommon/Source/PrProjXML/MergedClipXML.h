#pragma once

#include "AnalysisFixture.h"

#include <string>
#include <vector>

// Hand-written merged clips: a sequence flagged as merged clip whose video track holds one track item
// per component, shown by a clip project item through a sequence source.
namespace dmtest {

inline std::string sequenceSourceElement(const std::string& id, const std::string& sequenceUid) {
    return xmlElement("VideoSequenceSource", "ObjectID", id,
                      {"<SequenceSource Version=\"4\">", uref("Sequence", sequenceUid), "</SequenceSource>"});
}

// Sequence `name`-seq over the subclips "<component>-sc" of `components`; with `shownBy` non-empty, a
// clip project item of that ObjectUID (node id "<shownBy>-node") shows it.
inline std::string mergedSequence(const std::string& name, const std::vector<std::string>& components,
                                  const std::string& shownBy, bool merged = true) {
    std::string xml;
    std::vector<std::string> items;
    for (const std::string& component : components) {
        items.push_back(name + "-" + component + "-ti");
        xml += trackItem("VideoClipTrackItem", items.back(), component + "-sc");
    }
    xml += track("VideoClipTrack", name + "-trk", items) +
           trackGroup("VideoTrackGroup", name + "-tg", {name + "-trk"}) +
           sequence(name + "-seq", name, {name + "-tg"}, merged);
    if (shownBy.empty())
        return xml;
    const std::string clipId = shownBy + "-clip";
    return xml + sequenceSourceElement(shownBy + "-ss", name + "-seq") +
           xmlElement("VideoClip", "ObjectID", clipId,
                      {"<Clip Version=\"18\">", ref("Source", shownBy + "-ss"), "</Clip>"}) +
           xmlElement("MasterClip", "ObjectUID", shownBy + "-mc",
                      {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", clipId), "</Clips>",
                       "<Name>" + shownBy + "</Name>"}) +
           clipProjectItem(shownBy, shownBy + "-node", shownBy + "-mc");
}

} // namespace dmtest
