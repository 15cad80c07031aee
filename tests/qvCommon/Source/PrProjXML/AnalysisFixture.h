#pragma once

#include "LogCapture.h"
#include "PrProjXML/ProjectInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ComponentInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MarkersInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_MediaInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_ProjectItemInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SequenceInfos.h"
#include "PrProjXML/XML_Parsing/prprojXML_SourceInfos.h"
#include "PrProjXML/prprojXMLSequenceStep.h"
#include "TagStream.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace dmtest {

// One element at the first level with the given inner lines.
inline std::string xmlElement(const std::string& name, const std::string& idAttribute, const std::string& id,
                              const std::vector<std::string>& lines) {
    std::string xml = "\t<" + name + " " + idAttribute + "=\"" + id + "\" ClassID=\"c\" Version=\"1\">\n";
    for (const std::string& line : lines)
        xml += "\t\t" + line + "\n";
    return xml + "\t</" + name + ">\n";
}

inline std::string ref(const std::string& element, const std::string& id) {
    return "<" + element + " ObjectRef=\"" + id + "\"/>";
}

inline std::string uref(const std::string& element, const std::string& id) {
    return "<" + element + " ObjectURef=\"" + id + "\"/>";
}

inline std::string indexed(const std::string& entry, int index, const std::string& attribute,
                           const std::string& id) {
    return "<" + entry + " Index=\"" + std::to_string(index) + "\" " + attribute + "=\"" + id + "\"/>";
}

// A project index read from XML by every tag family, with the analysis it is built into.
struct AnalysisFixture {
    explicit AnalysisFixture(const std::string& body) : index(std::make_shared<ProjectInfosXML>()) {
        index->fillPrProIDs = true;
        std::vector<XML_TAG_PROCESSED> processors;
        for (const auto& addAll : {prprojXML::addAllComponentInfosToList, prprojXML::addAllClipInfosToList,
                                   prprojXML::addAllMediaInfosToList, prprojXML::addAllProjectItemInfosToList,
                                   prprojXML::addAllSourceInfosToList, prprojXML::addAllSequenceInfosToList,
                                   prprojXML::addAllMarkersInfosToList})
            addAll(index, processors);
        const std::string xml = "<PremiereData Version=\"3\">\n" + body + "</PremiereData>\n";
        TempDir dir;
        std::ofstream(dir.file("project.xml"), std::ios::binary) << xml;
        std::ifstream input(dir.file("project.xml"), std::ios::binary);
        std::ofstream noOutput;
        const QvResult read =
            processPrProjXMLFile(input, static_cast<float>(xml.size()), noOutput, processors, [](float) {});
        EXPECT_FALSE(read.isError) << read.messageText();
    }

    // Runs the per-sequence step for `uid`, merged-clip sequences being the caller's to order.
    void build(const std::string& uid) {
        SequenceStepContext context{
            *index, infos, result, multicam, masterClipToProjectItem, sequenceToProjectItem};
        auto sequence = recordOf<SequenceXMLInfos>(index->sequencesInfos, uid);
        fillSequenceInfos(context, qvUtf8String(uid), sequence.get());
    }

    std::shared_ptr<TrackItemInfos> item(const std::string& objectId) const {
        const auto found = infos.objectIDToTrackItemInfos.find(qvUtf8String(objectId));
        return found == infos.objectIDToTrackItemInfos.end() ? nullptr : found->second;
    }

    std::shared_ptr<ProjectInfosXML> index;
    ProjectInfos infos;
    QvResult result;
    std::unordered_set<qvUtf8String> multicam;
    std::map<qvUtf8String, qvUtf8String> masterClipToProjectItem;
    std::map<qvUtf8String, qvUtf8String> sequenceToProjectItem;
};

// A clip project item <ID> node, master clip, clip, media source and medium, all under `name`.
inline std::string mediaClip(const std::string& name, const std::string& clipKind,
                             const std::vector<std::string>& clipLines = {},
                             bool mergedClipComponent = false) {
    std::vector<std::string> lines = {"<Clip Version=\"18\">", ref("Source", name + "-src")};
    lines.insert(lines.end(), clipLines.begin(), clipLines.end());
    lines.push_back("</Clip>");
    return xmlElement("Media", "ObjectUID", name + "-media",
                      {"<FilePath>/Media/" + name + ".mov</FilePath>"}) +
           xmlElement("VideoMediaSource", "ObjectID", name + "-src",
                      {"<MediaSource Version=\"4\">", uref("Media", name + "-media"), "</MediaSource>",
                       "<OriginalDuration>1000</OriginalDuration>"}) +
           xmlElement(clipKind, "ObjectID", name + "-clip", lines) +
           xmlElement("MasterClip", "ObjectUID", name + "-mc",
                      {"<Clips Version=\"1\">", indexed("Clip", 0, "ObjectRef", name + "-clip"), "</Clips>",
                       "<Name>" + name + "</Name>",
                       mergedClipComponent ? "<MZ.MergeClipUtils.IsComponentMasterClip>true</"
                                             "MZ.MergeClipUtils.IsComponentMasterClip>"
                                           : ""}) +
           xmlElement(
               "SubClip", "ObjectID", name + "-sc",
               {ref("Clip", name + "-clip"), uref("MasterClip", name + "-mc"), "<Name>" + name + "</Name>"});
}

inline std::string clipProjectItem(const std::string& uid, const std::string& nodeId,
                                   const std::string& masterClip) {
    return xmlElement("ClipProjectItem", "ObjectUID", uid,
                      {"<ProjectItem Version=\"1\">", "<Node Version=\"1\">", "<ID>" + nodeId + "</ID>",
                       "</Node>", "<Name>" + uid + "</Name>", "</ProjectItem>",
                       uref("MasterClip", masterClip)});
}

// A clip track item on `subClip` from `start` to `end` with extra lines inside <ClipTrackItem>.
inline std::string trackItem(const std::string& kind, const std::string& id, const std::string& subClip,
                             const std::vector<std::string>& extra = {}, int64_t start = 100,
                             int64_t end = 200) {
    std::vector<std::string> lines = {"<ClipTrackItem Version=\"8\">",
                                      "<TrackItem Version=\"3\">",
                                      "<Node Version=\"1\">",
                                      "<ID>n" + id + "</ID>",
                                      "</Node>",
                                      "<Start>" + std::to_string(start) + "</Start>",
                                      "<End>" + std::to_string(end) + "</End>",
                                      "</TrackItem>",
                                      ref("SubClip", subClip)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.push_back("</ClipTrackItem>");
    return xmlElement(kind, "ObjectID", id, lines);
}

inline std::string track(const std::string& kind, const std::string& uid,
                         const std::vector<std::string>& items,
                         const std::vector<std::string>& transitions = {},
                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<ClipTrack Version=\"2\">", "<ClipItems Version=\"3\">",
                                      "<TrackItems Version=\"1\">"};
    for (size_t i = 0; i < items.size(); ++i)
        lines.push_back(indexed("TrackItem", static_cast<int>(i), "ObjectRef", items[i]));
    lines.insert(lines.end(), {"</TrackItems>", "</ClipItems>", "<TransitionItems Version=\"3\">",
                               "<TrackItems Version=\"1\">"});
    for (size_t i = 0; i < transitions.size(); ++i)
        lines.push_back(indexed("TrackItem", static_cast<int>(i), "ObjectRef", transitions[i]));
    lines.insert(lines.end(), {"</TrackItems>", "</TransitionItems>", "</ClipTrack>"});
    lines.insert(lines.end(), extra.begin(), extra.end());
    return xmlElement(kind, "ObjectUID", uid, lines);
}

inline std::string trackGroup(const std::string& kind, const std::string& id,
                              const std::vector<std::string>& tracks,
                              const std::vector<std::string>& extra = {}) {
    std::vector<std::string> lines = {"<TrackGroup Version=\"1\">", "<Tracks Version=\"1\">"};
    for (size_t i = 0; i < tracks.size(); ++i)
        lines.push_back(indexed("Track", static_cast<int>(i), "ObjectURef", tracks[i]));
    lines.insert(lines.end(), {"</Tracks>", "<FrameRate>8467200</FrameRate>", "</TrackGroup>"});
    lines.insert(lines.end(), extra.begin(), extra.end());
    return xmlElement(kind, "ObjectID", id, lines);
}

inline std::string sequence(const std::string& uid, const std::string& name,
                            const std::vector<std::string>& groups, bool merged = false) {
    std::vector<std::string> lines = {"<TrackGroups Version=\"1\">"};
    for (size_t i = 0; i < groups.size(); ++i)
        lines.insert(lines.end(), {"<TrackGroup Version=\"1\" Index=\"" + std::to_string(i) + "\">",
                                   "<First>f</First>", ref("Second", groups[i]), "</TrackGroup>"});
    lines.insert(lines.end(), {"</TrackGroups>", "<Name>" + name + "</Name>"});
    if (merged)
        lines.push_back("<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>");
    return xmlElement("Sequence", "ObjectUID", uid, lines);
}

} // namespace dmtest
