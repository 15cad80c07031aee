/*
 * Assembles project XML as text and runs the analysis over it. The builders return XML text and
 * link elements by plain id strings, so a test joins their results and hands the whole to
 * Analysis. That type reads the text into an index, then fills the infos from it, and the outcome
 * is looked up by path or key. Elements written with an ObjectUID are referred to through uref or
 * ObjectURef, those with an ObjectID through ref or ObjectRef. The builders do not check that a
 * referenced id exists.
 */
#pragma once

#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "qvCommon/Source/PrProjXML/AnalysisFixture.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Small hand-written projects streamed through every tag family, then built into the analysis.
namespace dmtest {

// Keeps the index next to the infos built from it. The outcome of the build is stored in `result`
// without being checked, so a test that depends on success has to look at it.
struct Analysis {
    std::shared_ptr<ProjectInfosXML> index;
    ProjectInfos infos;
    QvResult result;

    // Streams `xml` and builds the analysis from it; exceptions of the build leave the constructor.
    explicit Analysis(const std::string& xml, bool fillPrProIDs = true)
        : index(readWith({prprojXMLGetProjectInfos::addAllTagProcessorsToList}, xml, fillPrProIDs)) {
        result = index->fillProjectInfos(infos);
    }

    // Searches with find, because operator[] would add an empty entry for an unknown path. A
    // missing medium gives nullptr, which lets a test assert that it is absent.
    std::shared_ptr<MediaInfos> media(const std::string& path) const {
        const auto found = infos.filePathToMediaInfos.find(path);
        return found == infos.filePathToMediaInfos.end() ? nullptr : found->second;
    }
    std::shared_ptr<ProjectItemInfos> item(const std::string& key) const {
        const auto found = infos.idToProjectItemInfos.find(key);
        return found == infos.idToProjectItemInfos.end() ? nullptr : found->second;
    }
};

// The name is inserted as it is, so characters such as an ampersand have to be passed already
// escaped.
inline std::string nameLine(const std::string& name) {
    return "<Name>" + name + "</Name>";
}

// Returns the opening line, one line per child and the closing line, for the caller to embed.
// Indexes are written as given, so gaps, duplicates and any order reach the parser unchanged: the
// child {2, "a"} alone gives one entry with Index 2. Without children the list is written empty.
inline std::vector<std::string> indexedLines(const std::string& list, const std::string& entry,
                                             const char* attribute,
                                             const std::vector<std::pair<int, std::string>>& children) {
    std::vector<std::string> lines = {"<" + list + " Version=\"1\">"};
    for (const auto& [index, child] : children)
        lines.push_back("\t<" + entry + " Index=\"" + std::to_string(index) + "\" " + attribute + "=\"" +
                        child + "\"/>");
    lines.push_back("</" + list + ">");
    return lines;
}

// A bin kind ("RootProjectItem", "BinProjectItem", "SmartBinProjectItem") with its children by index.
inline std::string bin(const std::string& kind, const std::string& uid, const std::string& name,
                       const std::vector<std::pair<int, std::string>>& children) {
    std::vector<std::string> lines = indexedLines("Items", "Item", "ObjectURef", children);
    // The name is put in front of the finished child list.
    lines.insert(lines.begin(), nameLine(name));
    return element(kind, "ObjectUID", uid, lines);
}

// Numbers the children by their position, so {"a", "b"} becomes index 0 for a and 1 for b. The uid
// is fixed to "root", so a project text should hold one of these; use bin directly for other uids
// or for indexes with gaps.
inline std::string rootBin(const std::vector<std::string>& children) {
    std::vector<std::pair<int, std::string>> indexed;
    for (size_t i = 0; i < children.size(); ++i)
        indexed.emplace_back(static_cast<int>(i), children[i]);
    return bin("RootProjectItem", "root", "Root", indexed);
}

// A clip, style or preset item; an empty `nodeId` gives no <ID>, an empty `masterClip` no reference.
inline std::string clipItem(const std::string& uid, const std::string& nodeId, const std::string& name,
                            const std::string& masterClip, const std::string& kind = "ClipProjectItem") {
    std::vector<std::string> lines;
    if (!nodeId.empty())
        lines.push_back(valueOf("ID", nodeId));
    lines.push_back(nameLine(name));
    if (!masterClip.empty())
        lines.push_back(uref("MasterClip", masterClip));
    return element(kind, "ObjectUID", uid, lines);
}

inline std::string masterClip(const std::string& uid, const std::string& name,
                              const std::vector<std::string>& clips,
                              const std::vector<std::string>& extra = {}) {
    // Clips are numbered from 0 in the order given, and refer to elements with an ObjectID, unlike
    // the children of a bin.
    std::vector<std::pair<int, std::string>> indexed;
    for (size_t i = 0; i < clips.size(); ++i)
        indexed.emplace_back(static_cast<int>(i), clips[i]);
    std::vector<std::string> lines = indexedLines("Clips", "Clip", "ObjectRef", indexed);
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back(nameLine(name));
    return element("MasterClip", "ObjectUID", uid, lines);
}

// "VideoClip", "AudioClip" or "DataClip" over one source.
inline std::string clip(const std::string& kind, const std::string& id, const std::string& source,
                        const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<Clip Version=\"18\">", "\t" + ref("Source", source)};
    // Extra lines belong inside the nested Clip element, hence the additional tab.
    for (const std::string& line : extra)
        lines.push_back("\t" + line);
    lines.push_back("</Clip>");
    return element(kind, "ObjectID", id, lines);
}

// "VideoMediaSource", "AudioMediaSource" or "DataMediaSource" over one medium.
inline std::string mediaSource(const std::string& kind, const std::string& id, const std::string& media,
                               const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<MediaSource Version=\"4\">", "\t" + uref("Media", media),
                                      "</MediaSource>"};
    // Unlike in clip, extra lines follow the nested element and become direct children of the
    // outer one.
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element(kind, "ObjectID", id, lines);
}

// Same layout as mediaSource, but the nested element refers to a sequence by its uid.
inline std::string sequenceSource(const std::string& kind, const std::string& id, const std::string& sequence,
                                  const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<SequenceSource Version=\"4\">", "\t" + uref("Sequence", sequence),
                                      "</SequenceSource>"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element(kind, "ObjectID", id, lines);
}

// A medium with optional streams (an empty id gives no stream).
inline std::string media(const std::string& uid, const std::string& path, const std::string& video,
                         const std::string& audio, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines;
    if (!video.empty())
        lines.push_back(ref("VideoStream", video));
    if (!audio.empty())
        lines.push_back(ref("AudioStream", audio));
    // Both path tags get the same value, so a project built this way does not show which of the
    // two the analysis reads.
    lines.push_back(valueOf("FilePath", path));
    lines.push_back(valueOf("ActualMediaFilePath", path));
    lines.insert(lines.end(), extra.begin(), extra.end());
    return element("Media", "ObjectUID", uid, lines);
}

// A clip item over a video medium at `path`: item "<name>Item", master clip "<name>MC", clip
// "<name>Clip", source "<name>Src", medium "<name>Media", stream "<name>V".
inline std::string videoClipItem(const std::string& name, const std::string& path,
                                 const std::vector<std::string>& mediaExtra = {},
                                 const std::vector<std::string>& sourceExtra = {},
                                 const std::vector<std::string>& streamExtra = {}) {
    // Each part refers to the next by a derived id: "a" gives aItem, aMC, aClip, aSrc, aMedia and
    // aV. Names therefore have to differ between calls in one project. The stream gets a
    // twenty-fifth of a second and ten seconds, both in ticks. The item has no node id, because
    // clipItem receives an empty one.
    return media(name + "Media", path, name + "V", "", mediaExtra) +
           stream("VideoStream", name + "V", kTicksPerSecond / 25, 10 * kTicksPerSecond, streamExtra) +
           mediaSource("VideoMediaSource", name + "Src", name + "Media", sourceExtra) +
           clip("VideoClip", name + "Clip", name + "Src") + masterClip(name + "MC", name, {name + "Clip"}) +
           clipItem(name + "Item", "", name, name + "MC");
}

} // namespace dmtest
