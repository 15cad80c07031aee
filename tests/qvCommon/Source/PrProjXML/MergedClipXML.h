#pragma once

#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <string>
#include <vector>

// Hand-written merged clips: a sequence flagged as merged clip whose video track holds one track item
// per component, shown by a clip project item through a sequence source.
namespace dmtest {

// Premiere writes two more lines after the merged-clip flag of a sequence.
inline std::string withMergedClipLines(std::string sequenceXml) {
    const std::string flag = "\t\t<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>\n";
    const size_t at = sequenceXml.find(flag);
    if (at != std::string::npos)
        sequenceXml.insert(at + flag.size(), "\t\t<MZ.MergedClip.AudioTimecodeBaseTrackNumber>1</"
                                             "MZ.MergedClip.AudioTimecodeBaseTrackNumber>\n"
                                             "\t\t<MZ.ZeroPoint>0</MZ.ZeroPoint>\n");
    return sequenceXml;
}

// Sequence `name`-seq over the subclips "<component>-sc" of `components`; with `shownBy` non-empty, a
// clip project item of that ObjectUID (node id "<shownBy>-node") shows it through master clip
// "<shownBy>-mc", which also gets `masterClipLines`.
inline std::string mergedSequence(const std::string& name, const std::vector<std::string>& components,
                                  const std::string& shownBy, bool merged = true,
                                  const std::vector<std::string>& masterClipLines = {}) {
    std::string xml;
    std::vector<std::string> items;
    for (const std::string& component : components) {
        items.push_back(name + "-" + component + "-ti");
        xml += trackItem("VideoClipTrackItem", items.back(), component + "-sc");
    }
    xml += track("VideoClipTrack", name + "-trk", items) +
           trackGroup("VideoTrackGroup", name + "-tg", {name + "-trk"}) +
           withMergedClipLines(sequence(name + "-seq", name, {name + "-tg"}, merged));
    if (shownBy.empty())
        return xml;
    const std::string clipId = shownBy + "-clip";
    std::vector<std::string> lines = {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", clipId),
                                      "</Clips>", "<Name>" + shownBy + "</Name>"};
    lines.insert(lines.end(), masterClipLines.begin(), masterClipLines.end());
    return xml + sequenceSourceElement(shownBy + "-ss", name + "-seq") +
           sourceClip("VideoClip", clipId, shownBy + "-ss") +
           element("MasterClip", "ObjectUID", shownBy + "-mc", lines) +
           clipProjectItem(shownBy, shownBy + "-node", shownBy + "-mc");
}

// Component `name` of a merged clip as mediaClip makes it (master clip and subclip "<name>-sc" both
// named `name`), its master clip also holding the name it had before merging, plus one more subclip
// per entry of `unusedSubClips` (id "<entry>-sc", named after the entry).
inline std::string componentClip(const std::string& name, const std::string& originalName,
                                 const std::vector<std::string>& unusedSubClips = {}) {
    std::string xml = mediaClip(name, "VideoClip", {}, true);
    const std::string flag =
        "<MZ.MergeClipUtils.IsComponentMasterClip>true</MZ.MergeClipUtils.IsComponentMasterClip>\n";
    xml.insert(xml.find(flag) + flag.size(), "\t\t<MZ.MergeClipUtils.ComponentMasterClipOriginalName>" +
                                                 originalName +
                                                 "</MZ.MergeClipUtils.ComponentMasterClipOriginalName>\n");
    for (const std::string& unused : unusedSubClips)
        xml += subClipElement(unused + "-sc", unused, name + "-clip", name + "-mc");
    return xml;
}

} // namespace dmtest
