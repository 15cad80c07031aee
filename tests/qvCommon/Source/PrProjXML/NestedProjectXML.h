#pragma once

#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <cstdint>
#include <string>

// A whole small project for end-to-end analysis runs.
namespace dmtest {

inline std::string seconds(int64_t count) {
    return std::to_string(count * kTicksPerSecond);
}

inline std::string masterClipOf(const std::string& uid, const std::string& name, const std::string& clip) {
    return element(
        "MasterClip", "ObjectUID", uid,
        {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", clip), "</Clips>", valueOf("Name", name)});
}

// A track item showing `from` to `to` seconds of `source` through a clip and subclip of its own.
inline std::string placedClip(const std::string& id, const std::string& source, const std::string& masterClip,
                              const std::string& name, int64_t start, int64_t end, int64_t from, int64_t to) {
    return sourceClip("VideoClip", id + "-clip", source,
                      {valueOf("InPoint", seconds(from)), valueOf("OutPoint", seconds(to))}) +
           subClipElement(id + "-sc", name, id + "-clip", masterClip) +
           trackItem("VideoClipTrackItem", id, id + "-sc", {}, start * kTicksPerSecond,
                     end * kTicksPerSecond);
}

inline std::string binOf(const std::string& kind, const std::string& uid, const std::string& name,
                         const std::vector<std::string>& children) {
    std::vector<std::string> lines = {"<ProjectItem Version=\"1\">", valueOf("Name", name), "</ProjectItem>",
                                      "<Items Version=\"1\">"};
    for (size_t i = 0; i < children.size(); ++i)
        lines.push_back(indexed("Item", static_cast<int>(i), "ObjectURef", children[i]));
    lines.push_back("</Items>");
    return element(kind, "ObjectUID", uid, lines);
}

// Bin "Footage" holds "ShotItem" (node id "n-shot", /Media/shot.mov: 25 fps video and 48 kHz audio of
// 10 s) and "SpareItem" (node id "n-spare", /Media/spare.wav: 48 kHz audio of 4 s, used nowhere). Sequence
// "Nested" (item "NestedItem", node id "n-nested") holds two items on shot.mov: "n1" at 0 s to 2 s showing
// 5 s to 7 s, "n2" at 4 s to 6 s showing 0 s to 2 s. Sequence "Main" (item "MainItem", node id "n-main")
// holds "m1", which shows 1 s to 3 s of "Nested": all of the used part of "Nested" lies in "n1".
// The elements without the bins:
inline std::string nestedProjectElements() {
    return element("Media", "ObjectUID", "shotMedia",
                   {ref("VideoStream", "shotV"), ref("AudioStream", "shotA"),
                    valueOf("FilePath", "/Media/shot.mov"),
                    valueOf("ActualMediaFilePath", "/Media/shot.mov")}) +
           stream("VideoStream", "shotV", kTicksPerSecond / 25, 10 * kTicksPerSecond) +
           stream("AudioStream", "shotA", kTicksPerSecond / 48000, 10 * kTicksPerSecond) +
           element("VideoMediaSource", "ObjectID", "shotSrc",
                   {"<MediaSource Version=\"4\">", uref("Media", "shotMedia"), "</MediaSource>"}) +
           sourceClip("VideoClip", "shotClip", "shotSrc") + masterClipOf("shotMC", "shot", "shotClip") +
           clipProjectItem("ShotItem", "n-shot", "shotMC") +
           element("Media", "ObjectUID", "spareMedia",
                   {ref("AudioStream", "spareA"), valueOf("FilePath", "/Media/spare.wav"),
                    valueOf("ActualMediaFilePath", "/Media/spare.wav")}) +
           stream("AudioStream", "spareA", kTicksPerSecond / 48000, 4 * kTicksPerSecond) +
           element("AudioMediaSource", "ObjectID", "spareSrc",
                   {"<MediaSource Version=\"4\">", uref("Media", "spareMedia"), "</MediaSource>"}) +
           sourceClip("AudioClip", "spareClip", "spareSrc") + masterClipOf("spareMC", "spare", "spareClip") +
           clipProjectItem("SpareItem", "n-spare", "spareMC") +
           placedClip("n1", "shotSrc", "shotMC", "shot", 0, 2, 5, 7) +
           placedClip("n2", "shotSrc", "shotMC", "shot", 4, 6, 0, 2) +
           track("VideoClipTrack", "nt", {"n1", "n2"}) + trackGroup("VideoTrackGroup", "ng", {"nt"}) +
           sequence("nestedSeq", "Nested", {"ng"}) + sequenceSourceElement("nestedSrc", "nestedSeq") +
           sourceClip("VideoClip", "nestedClip", "nestedSrc") +
           masterClipOf("nestedMC", "Nested", "nestedClip") +
           clipProjectItem("NestedItem", "n-nested", "nestedMC") +
           placedClip("m1", "nestedSrc", "nestedMC", "Nested", 0, 2, 1, 3) +
           track("VideoClipTrack", "mt", {"m1"}) + trackGroup("VideoTrackGroup", "mg", {"mt"}) +
           sequence("mainSeq", "Main", {"mg"}) + sequenceSourceElement("mainSrc", "mainSeq") +
           sourceClip("VideoClip", "mainClip", "mainSrc") + masterClipOf("mainMC", "Main", "mainClip") +
           clipProjectItem("MainItem", "n-main", "mainMC");
}

// A whole project of `elements` with its XML declaration.
inline std::string projectDocument(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n" + projectXml(elements);
}

inline std::string nestedProjectXML() {
    return projectDocument(nestedProjectElements() +
                           binOf("BinProjectItem", "footage", "Footage", {"ShotItem", "SpareItem"}) +
                           binOf("RootProjectItem", "root", "Root", {"footage", "NestedItem", "MainItem"}));
}

} // namespace dmtest
