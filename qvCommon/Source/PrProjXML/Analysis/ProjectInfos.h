#pragma once

#include "PrProjXML/Analysis/BinInfos.h"
#include "PrProjXML/Analysis/BinRelativeInfos.h"
#include "PrProjXML/Analysis/EffectInfos.h"
#include "PrProjXML/Analysis/MediaInfos.h"
#include "PrProjXML/Analysis/PreviewInfos.h"
#include "PrProjXML/Analysis/ProjectInfosOptions.h"
#include "PrProjXML/Analysis/ProjectItemInfos.h"
#include "PrProjXML/Analysis/SequenceInfos.h"
#include "PrProjXML/Analysis/TrackInfos.h"
#include "PrProjXML/Analysis/TrackItemInfos.h"
#include "PrProjXML/Analysis/TransitionInfos.h"
#include "String/qvUtf8String.h"
#include "Utils/QV_JSON.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The analysed project: the options of the run and one table per record kind. The tables own every
// record; records refer to each other only weakly, so destroying this frees everything. Tables are
// ordered by key and every walk follows that order.
class ProjectInfos {
public:
    ProjectInfosOptions options;
    // By the bin's ObjectUID.
    std::map<qvUtf8String, std::shared_ptr<BinInfos>> idToBinInfos;
    // By ObjectUID.
    std::map<qvUtf8String, std::shared_ptr<SequenceInfos>> idToSequenceInfos;
    // By reference key.
    std::map<qvUtf8String, std::shared_ptr<ProjectItemInfos>> idToProjectItemInfos;
    // By normalised path.
    std::map<qvUtf8String, std::shared_ptr<MediaInfos>> filePathToMediaInfos;
    // By ObjectID; the sequence builder files these itself.
    std::map<qvUtf8String, std::shared_ptr<TrackItemInfos>> objectIDToTrackItemInfos;
    // By the transition track item's ObjectID.
    std::map<qvUtf8String, std::shared_ptr<TransitionInfos>> idToTransitionInfos;

    // Find-or-create: the record filed under `key`, made with its defaults on first use. The key is
    // not copied into the record; any key is accepted, the empty one included.
    std::shared_ptr<SequenceInfos> getOrCreateSequenceInfos(const qvUtf8String& key);
    std::shared_ptr<ProjectItemInfos> getOrCreateProjectItemInfos(const qvUtf8String& key);
    std::shared_ptr<MediaInfos> getOrCreateMediaInfos(const qvUtf8String& key);
    std::shared_ptr<BinInfos> getOrCreateBinInfos(const qvUtf8String& key);
    std::shared_ptr<TransitionInfos> getOrCreateTransitionsInfos(const qvUtf8String& key);

    // Completes the records after the builders: graphic references, media rates, the used state, bin
    // paths and the sequence tree. Throws std::runtime_error on an unknown start sequence or a
    // recursion fault.
    void postProcessFunction();
    // The names of the bins between the root bin and `bin`, outermost first, each made safe as a file
    // name and joined by the platform separator; empty for the root bin.
    qvUtf8String getFullFilteredBinPathRecursively(int depth, std::shared_ptr<BinInfos> bin);
    // Marks `sequence` used and walks what it shows; `parentTrackItem` (may be null) shows the stretch
    // from `partStart` to `partEnd` of it (-1: open).
    void addUsedStateRecursively(int depth, std::shared_ptr<SequenceInfos> sequence,
                                 std::shared_ptr<TrackItemInfos> parentTrackItem, int64_t partStart,
                                 int64_t partEnd);
    // Marks `item` used with its proxy, its media, its linked items and what its effects depend on.
    void setProjectItemAndMediaUsedRecursively(int depth, std::shared_ptr<ProjectItemInfos> item);
    // Adds `part` to sorted, disjoint `parts`, joining every stored part it overlaps or touches
    // (-1: open end).
    static void mergeUsedPart(std::vector<std::pair<int64_t, int64_t>>& parts,
                              std::pair<int64_t, int64_t> part);

    // Result writers: each appends one member to the root object of `json` and changes nothing here.
    void addBinInfosToJSON(QV_JSON& json);
    void addProjectItemInfosToJSON(QV_JSON& json);
    void addMediaInfosToJSON(QV_JSON& json);
    void addSequenceInfosToJSON(QV_JSON& json);
    void addOneSequenceInfosToJSON(QV_JSON& json, const qvUtf8String& key,
                                   std::shared_ptr<SequenceInfos> sequence, rapidjson::Value& sequences,
                                   rapidjson::Value& trackItemInfos);
    void fillTrackItemInfosJson(QV_JSON& json, rapidjson::Value& object, std::shared_ptr<TrackItemInfos> item,
                                bool isVideo, const qvUtf8String& sequenceKey, const qvUtf8String& trackIndex,
                                const qvUtf8String& itemIndex);
    void fillQvWarpTrackItemInfosJson(QV_JSON& json, rapidjson::Value& object,
                                      std::shared_ptr<TrackItemInfos> item);
    // Throws std::runtime_error past 10000 levels or on a sequence that contains itself.
    void recursiveSequenceTree(int level, QV_JSON& json, rapidjson::Value& node,
                               std::shared_ptr<SequenceInfos> sequence);
    void addSequenceTreeInfosToJSON(QV_JSON& json);

private:
    void addGraphicTrackItemRefs();
    void deriveMediaRates();
    void addUsedStateFromStartSequences();
    void fillBinPaths();
    void fillSequenceTree();
    void addTracksToJSON(QV_JSON& json, const qvUtf8String& key, const std::map<int, TrackInfos>& tracks,
                         bool isVideo, rapidjson::Value& trackItemInfos, rapidjson::Value& tracksObject);
    void addTransitionsToJSON(QV_JSON& json, const qvUtf8String& key, const qvUtf8String& trackIndex,
                              const TrackInfos& track, rapidjson::Value& transitions);
    void fillSequenceTreeNode(int level, QV_JSON& json, rapidjson::Value& node,
                              const std::shared_ptr<SequenceInfos>& sequence,
                              std::vector<const SequenceInfos*>& path);
};
