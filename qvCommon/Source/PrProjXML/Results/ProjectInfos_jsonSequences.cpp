/*
 * Writes the sequences of a project to the JSON result in three sections: "Sequences" with tracks
 * and transitions, "TrackItemInfos" with the details of the placed items, and "SequenceTree" with
 * the nesting. For each exported sequence the video tracks are walked first, then the audio
 * tracks; a track item's fields go to the shared TrackItemInfos object, while its track keeps only
 * the reference key. That key joins the sections, so both sides must take it from referenceKey().
 * The tree is a separate recursive walk starting at sequences without parents. Setting
 * options.qvWarpAllInfos adds picture size, motion, opacity and volume values.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Results/BlendModeNames.h"
#include "PrProjXML/Results/jsonResultLists.h"
#include "Utils/qvLogging.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Levels count from 0 and the check is a strict greater-than, so level 10000 is still written and
// 10001 throws.
constexpr int kMaxTreeLevel = 10000;
// The volume level of 0 dB.
constexpr double kUnityVolume = 0.177827939391;

// A number without a name is passed on as its own text, for example 7 as "7", so it is not lost.
// The caller leaves out 0 before it gets here.
qvUtf8String fieldTypeText(uint8_t fieldType) {
    switch (fieldType) {
    case 1:
        return "Upper Field First";
    case 2:
        return "Lower Field First";
    case 3:
        return "Unknown";
    default:
        return decimal(fieldType);
    }
}

void addQvWarpSequenceFields(QV_JSON& json, rapidjson::Value& object, const SequenceInfos& sequence) {
    if (sequence.fieldType != 0)
        json.addStringUTF8ToObject(object, "fieldType", fieldTypeText(sequence.fieldType));
    // A zero numerator means that no ratio is set, so the key is dropped. Otherwise the ratio goes
    // out as a two-element array, numerator first, which keeps it exact where a quotient would be
    // rounded.
    if (sequence.pixelAspectRatio.numerator != 0) {
        rapidjson::Value ratio(rapidjson::kArrayType);
        // PushBack takes the document's allocator so that the array's memory lives as long as the
        // document it becomes part of.
        ratio.PushBack(static_cast<int64_t>(sequence.pixelAspectRatio.numerator),
                       json.document.GetAllocator());
        ratio.PushBack(static_cast<int64_t>(sequence.pixelAspectRatio.denominator),
                       json.document.GetAllocator());
        json.addArrayToObject(object, "pixelAspectRatio", ratio);
    }
    json.addIntToObject(object, "width", sequence.width);
    json.addIntToObject(object, "height", sequence.height);
    // This colour space is the assumed default: a missing key stands for it, and any other text is
    // written.
    if (sequence.colorSpace != "BT.709 RGB Full")
        json.addStringUTF8ToObject(object, "colorSpace", sequence.colorSpace);
}

void fillSequenceJson(QV_JSON& json, rapidjson::Value& object, const SequenceInfos& sequence, bool qvWarp) {
    json.addStringUTF8ToObject(object, "sequenceName", sequence.sequenceName);
    json.addInt64ToObject(object, "sequenceFrameRateTicks", sequence.sequenceFrameRateTicks);
    json.addInt64ToObject(object, "sequenceSampleRateTicks", sequence.sequenceSampleRateTicks);
    addTrueFlag(json, object, "isMergedClip", sequence.isMergedClip);
    addTrueFlag(json, object, "isMulticamClip", sequence.isMulticamClip);
    addTrueFlag(json, object, "isAEgraphicRef", sequence.isAEgraphicRef);
    addTrueFlag(json, object, "isRemixSequence", sequence.isRemixSequence);
    if (qvWarp)
        addQvWarpSequenceFields(json, object, sequence);
    std::vector<qvUtf8String> previews;
    // Several preview entries can share one file, so paths are collected as a set; the preview's
    // index is not kept.
    for (const auto& [index, preview] : sequence.previews)
        pushBackUniqueText(previews, preview.path);
    addListIfAny(json, object, "previewPaths", previews);
}

void fillTransitionJson(QV_JSON& json, rapidjson::Value& object, const TransitionInfos& transition) {
    json.addStringUTF8ToObject(object, "typeTransition", transition.typeTransition);
    json.addInt64ToObject(object, "start", transition.start);
    json.addInt64ToObject(object, "end", transition.end);
    // Each side is optional. A transition at the free edge of a clip has a track item on one side
    // only and so gets only one of the two keys.
    if (const std::shared_ptr<TrackItemInfos> input = transition.inputTrackItem.lock())
        json.addStringUTF8ToObject(object, "inputTrackItem", input->referenceKey());
    if (const std::shared_ptr<TrackItemInfos> output = transition.outputTrackItem.lock())
        json.addStringUTF8ToObject(object, "outputTrackItem", output->referenceKey());
}

// Motion and opacity effects are told by their own keys, so the effect list leaves them out.
bool isBuiltInEffect(const qvUtf8String& matchName, bool isVideo) {
    // The match names tested depend on the kind of track, so a volume effect name met on a video
    // track would still be listed.
    if (isVideo)
        return matchName == "AE.ADBE Motion" || matchName == "AE.ADBE Opacity";
    return matchName == "Internal Volume Mono" || matchName == "Internal Volume Stereo";
}

void addTrackItemEffects(QV_JSON& json, rapidjson::Value& object, const TrackItemInfos& item, bool isVideo) {
    std::vector<qvUtf8String> names;
    std::vector<qvUtf8String> projectItemDeps;
    for (const EffectInfos& effect : item.effects) {
        // The built-in filter works on match names alone. An effect without one is listed under
        // its display name, even if that name resembles a built-in effect.
        if (effect.matchName != "") {
            if (!isBuiltInEffect(effect.matchName, isVideo))
                names.push_back(effect.matchName);
        } else {
            names.push_back(effect.name != "" ? effect.name : qvUtf8String("Unknown Effect"));
        }
        // Stands outside the filter above, so project items that a built-in effect depends on are
        // collected even though the effect itself is not listed.
        addProjectItemDepsOfEffect(effect, projectItemDeps);
    }
    addListIfAny(json, object, "effects", names);
    addListIfAny(json, object, "projectItemDeps", projectItemDeps);
}

// Written unless the whole clip is used, which the absence of the key says.
void addUsedParts(QV_JSON& json, rapidjson::Value& object, const TrackItemInfos& item) {
    const auto& parts = item.usedInTimelineParts;
    // A single part of (-1, -1) is the mark for the whole clip. An empty list drops the key as
    // well. Parts (0, 100) and (250, 300) become [[0,100],[250,300]], while (-1, -1) next to
    // another part is written like any other.
    if (parts.empty() || (parts.size() == 1 && parts.front().first == -1 && parts.front().second == -1))
        return;
    rapidjson::Value array;
    json.createEmptyArray(array);
    for (const auto& [first, last] : parts)
        json.addInt64ArrayToArray(array, {first, last});
    json.addArrayToObject(object, "usedInTimelineParts", array);
}

void addTimingAndFlags(QV_JSON& json, rapidjson::Value& object, const TrackItemInfos& item) {
    if (const std::shared_ptr<ProjectItemInfos> projectItem = item.projectItem_ref.lock())
        json.addStringUTF8ToObject(object, "projectItem_ref", projectItem->referenceKey());
    json.addInt64ToObject(object, "start", item.start);
    json.addInt64ToObject(object, "end", item.end);
    json.addInt64ToObject(object, "inPoint", item.inPoint);
    json.addInt64ToObject(object, "outPoint", item.outPoint);
    addTrueFlag(json, object, "isUsed", item.isUsed);
    addUsedParts(json, object, item);
    if (item.speed != "")
        json.addStringUTF8ToObject(object, "speed", item.speed);
    addTrueFlag(json, object, "isSpeedReversed", item.isSpeedReversed);
    addTrueFlag(json, object, "isTimeRemap", item.isTimeRemap);
    // The flag decides, not the value, so a hold at position 0 is still written.
    if (item.hasFrameHold)
        json.addInt64ToObject(object, "frameHold", item.frameHold);
    // An index of -1 means that no camera track is selected; track 0 is a valid choice and is
    // written.
    if (item.isMulticam && item.multicamSelectedTrackIndex != -1)
        json.addInt64ToObject(object, "multicamSelectedTrackIndex", item.multicamSelectedTrackIndex);
    addTrueFlag(json, object, "isMuted", item.isMuted);
    addTrueFlag(json, object, "hasKeyFrames", item.hasKeyFrames);
    addTrueFlag(json, object, "isRemixClip", item.isRemixClip);
    addTrueFlag(json, object, "isAdjustmentLayer", item.isAdjustmentLayer);
    if (item.audioGain != "")
        json.addStringUTF8ToObject(object, "audioGain", item.audioGain);
}

// The flag's key is built from the parameter's key: "rotation" gives "rotationHasKeyframes".
void addKeyframesFlag(QV_JSON& json, rapidjson::Value& object, const qvUtf8String& key, bool hasKeyframes) {
    if (hasKeyframes)
        json.addBoolToObject(object, key + "HasKeyframes", true);
}

// The neutral point is the centre, (0.5, 0.5). If one coordinate is off, both are written: (0.5,
// 0.25) goes out whole. The keyframe flag is handled separately, so an animated point whose stored
// value is the centre still shows that it is animated.
void addPoint(QV_JSON& json, rapidjson::Value& object, const char* key,
              const EffectParamInfos<std::pair<double, double>>& point) {
    if (point.value.first != 0.5 || point.value.second != 0.5)
        json.addDoubleArrayToObject(object, key, {point.value.first, point.value.second});
    addKeyframesFlag(json, object, key, point.hasKeyframes);
}

// Omits the value only when it equals the neutral one exactly: with a neutral of 100, a scale of
// 100 gives no key and 99.9 gives one. A reader must therefore know the neutral value of each key.
// As with points, the keyframe flag does not depend on the value.
void addNumber(QV_JSON& json, rapidjson::Value& object, const qvUtf8String& key,
               const EffectParamInfos<double>& number, double neutral) {
    if (number.value != neutral)
        json.addDoubleToObject(object, key, number.value);
    addKeyframesFlag(json, object, key, number.hasKeyframes);
}

void addBlendMode(QV_JSON& json, rapidjson::Value& object, const TrackItemInfos& item) {
    const int mode = item.blendMode.value;
    if (mode == 0)
        return;
    const auto found = mapBlendMode.find(mode);
    // A number in one of the table's gaps, such as 2, is logged with the item's ids and gets no
    // key. In the output it then looks like mode 0, so the log is the only trace of it.
    if (found == mapBlendMode.end()) {
        resultLog("fillQvWarpTrackItemInfosJson")
            .log(QV_LOG_ERR, "Blend Mode value is UNKNOWN - TrackItem ID : ", item.nodeId, " - ObjectID ",
                 item.objectId);
        return;
    }
    if (found->second != "Normal")
        json.addStringUTF8ToObject(object, "blendMode", found->second);
}

} // namespace

void ProjectInfos::addSequenceInfosToJSON(QV_JSON& json) {
    rapidjson::Value sequences;
    rapidjson::Value trackItemInfos;
    json.createEmptyObject(sequences);
    json.createEmptyObject(trackItemInfos);
    // Merged-clip and AE graphic sequences are internal to the item that shows them, so they are
    // left out along with unused ones. Their track items are skipped too, as these are reached
    // only through an exported sequence.
    for (const auto& [key, sequence] : idToSequenceInfos)
        if (sequence->isUsed && !sequence->isMergedClip && !sequence->isAEgraphicRef)
            addOneSequenceInfosToJSON(json, key, sequence, sequences, trackItemInfos);
    // Attached after the loop, because each exported sequence adds its track items to this one
    // object.
    json.addObjectToObject(json, "TrackItemInfos", trackItemInfos);
    json.addObjectToObject(json, "Sequences", sequences);
}

void ProjectInfos::addOneSequenceInfosToJSON(QV_JSON& json, const qvUtf8String& key,
                                             std::shared_ptr<SequenceInfos> sequence,
                                             rapidjson::Value& sequences, rapidjson::Value& trackItemInfos) {
    rapidjson::Value object;
    rapidjson::Value fields;
    json.createEmptyObject(object);
    json.createEmptyObject(fields);
    fillSequenceJson(json, fields, *sequence, options.qvWarpAllInfos);
    json.addObjectToObject(object, "PrProjXMLInfos", fields);
    // Both keys are written for each sequence, video first, even if one of them holds no tracks.
    for (const bool isVideo : {true, false}) {
        rapidjson::Value tracks;
        json.createEmptyObject(tracks);
        addTracksToJSON(json, key, isVideo ? sequence->video : sequence->audio, isVideo, trackItemInfos,
                        tracks);
        json.addObjectToObject(object, isVideo ? "video" : "audio", tracks);
    }
    json.addObjectToObject(sequences, key, object);
}

void ProjectInfos::addTracksToJSON(QV_JSON& json, const qvUtf8String& key,
                                   const std::map<int, TrackInfos>& tracks, bool isVideo,
                                   rapidjson::Value& trackItemInfos, rapidjson::Value& tracksObject) {
    for (const auto& [trackIndex, track] : tracks) {
        const qvUtf8String trackText = decimal(trackIndex);
        rapidjson::Value trackObject;
        rapidjson::Value items;
        json.createEmptyObject(trackObject);
        json.createEmptyObject(items);
        if (!isVideo)
            json.addStringUTF8ToObject(trackObject, "audioTrackType", track.audioTrackType);
        // The map's index is used as it is, without renumbering. If items 0, 1 and 2 are present
        // and 1 is dead, the track lists "0" and "2", so a gap shows that an item was skipped.
        for (const auto& [itemIndex, entry] : track.trackItems) {
            const std::shared_ptr<TrackItemInfos> item = entry.lock();
            if (!item)
                continue;
            const qvUtf8String itemText = decimal(itemIndex);
            // The full record goes to the shared object under the reference key. The sequence key,
            // track and item index are handed along because the record is stored outside its track
            // and could not tell its place otherwise.
            addWrapped(json, trackItemInfos, item->referenceKey(), [&](rapidjson::Value& fields) {
                fillTrackItemInfosJson(json, fields, item, isVideo, key, trackText, itemText);
            });
            json.addStringUTF8ToObject(items, itemText, item->referenceKey());
        }
        json.addObjectToObject(trackObject, "trackItem", items);
        rapidjson::Value transitions;
        json.createEmptyObject(transitions);
        addTransitionsToJSON(json, key, trackText, track, transitions);
        json.addObjectToObject(trackObject, "transition", transitions);
        json.addObjectToObject(tracksObject, trackText, trackObject);
    }
}

void ProjectInfos::addTransitionsToJSON(QV_JSON& json, const qvUtf8String& key,
                                        const qvUtf8String& trackIndex, const TrackInfos& track,
                                        rapidjson::Value& transitions) {
    for (const auto& [index, entry] : track.transitions) {
        const std::shared_ptr<TransitionInfos> transition = entry.lock();
        if (!transition)
            continue;
        // Reported but not skipped: the transition is still written below with its type and times,
        // just without either track item key.
        if (!transition->inputTrackItem.lock() && !transition->outputTrackItem.lock())
            resultLog("operator()")
                .log(QV_LOG_ERR, "Transition in seq ", key, " - Video Track : ", trackIndex, " - Index ",
                     decimal(index), " has not linked trackItems !");
        addWrapped(json, transitions, decimal(index),
                   [&](rapidjson::Value& fields) { fillTransitionJson(json, fields, *transition); });
    }
}

void ProjectInfos::fillTrackItemInfosJson(QV_JSON& json, rapidjson::Value& object,
                                          std::shared_ptr<TrackItemInfos> item, bool isVideo,
                                          const qvUtf8String& sequenceKey, const qvUtf8String& trackIndex,
                                          const qvUtf8String& itemIndex) {
    json.addStringUTF8ToObject(object, "name", item->name);
    json.addBoolToObject(object, "isAudio", !isVideo);
    json.addStringUTF8ToObject(object, "SequenceId", sequenceKey);
    addTrueFlag(json, object, "idIsPrProjId", item->nodeId == "");
    // Items without a node id need their track and position to be found again, and remix clips get
    // them in any case. Other items leave the two keys out.
    if (item->nodeId == "" || item->isRemixClip) {
        json.addStringUTF8ToObject(object, "trackIndex", trackIndex);
        json.addStringUTF8ToObject(object, "trackItemIndex", itemIndex);
    }
    addTimingAndFlags(json, object, *item);
    addTrackItemEffects(json, object, *item, isVideo);
    std::vector<qvUtf8String> linked;
    addReferenceKeys(item->filteredLinkedTrackItems, linked);
    addListIfAny(json, object, "filteredLinkedTrackItems", linked);
    if (const std::shared_ptr<MediaInfos> media = item->mediaOtherDep.lock())
        json.addStringUTF8ToObject(object, "mediaOtherDep", media->mediaPath);
    if (options.qvWarpAllInfos)
        fillQvWarpTrackItemInfosJson(json, object, item);
}

// The values written here are those that differ from an untouched clip. With a centred position
// and anchor, both scales at 100, rotation 0, opacity 100, uniform scale on, blend mode 0, unity
// volume and no keyframes, the object gains no key at all.
void ProjectInfos::fillQvWarpTrackItemInfosJson(QV_JSON& json, rapidjson::Value& object,
                                                std::shared_ptr<TrackItemInfos> item) {
    addPoint(json, object, "position", item->position);
    addNumber(json, object, "scaleHeight", item->scaleHeight, 100.0);
    addNumber(json, object, "scaleWidth", item->scaleWidth, 100.0);
    // Uniform scaling is the default, so only its absence is written, as an explicit false.
    if (!item->uniformScale.value)
        json.addBoolToObject(object, "uniformScale", false);
    addKeyframesFlag(json, object, "uniformScale", item->uniformScale.hasKeyframes);
    addNumber(json, object, "rotation", item->rotation, 0.0);
    addPoint(json, object, "anchorPoint", item->anchorPoint);
    addNumber(json, object, "opacity", item->opacity, 100.0);
    addBlendMode(json, object, *item);
    // The first volume has no number in its key: three entries give "volume", "volume1" and
    // "volume2". Entries at unity are omitted, so "volume1" can appear without "volume".
    for (size_t i = 0; i < item->volume.size(); ++i)
        addNumber(json, object, i == 0 ? qvUtf8String("volume") : "volume" + decimal(static_cast<int64_t>(i)),
                  item->volume[i], kUnityVolume);
}

void ProjectInfos::addSequenceTreeInfosToJSON(QV_JSON& json) {
    rapidjson::Value tree;
    json.createEmptyArray(tree);
    for (const auto& [key, sequence] : idToSequenceInfos) {
        // Only sequences without parents start a tree; nested ones are reached through their
        // parents. Unlike the "Sequences" section, this one does not look at isUsed, so it can
        // name sequences that have no entry there. The merged-clip and AE graphic test applies to
        // the roots, not to the children met further down.
        if (sequence->isMergedClip || sequence->isAEgraphicRef || !sequence->parentSequences.empty())
            continue;
        rapidjson::Value node;
        json.createEmptyObject(node);
        recursiveSequenceTree(0, json, node, sequence);
        json.addObjectToArray(tree, node);
    }
    json.addArrayToObject(json, "SequenceTree", tree);
}

void ProjectInfos::recursiveSequenceTree(int level, QV_JSON& json, rapidjson::Value& node,
                                         std::shared_ptr<SequenceInfos> sequence) {
    // A fresh path for each root, so ancestors from one tree cannot be mistaken for ancestors in
    // the next.
    std::vector<const SequenceInfos*> path;
    fillSequenceTreeNode(level, json, node, sequence, path);
}

// Fills one node and then, depth first, its children. The path holds only the ancestors of the
// current node, not all sequences seen, so one reached by two routes is allowed: with A holding B
// and C, both of which hold D, D is written twice. Only a sequence met again below itself throws.
void ProjectInfos::fillSequenceTreeNode(int level, QV_JSON& json, rapidjson::Value& node,
                                        const std::shared_ptr<SequenceInfos>& sequence,
                                        std::vector<const SequenceInfos*>& path) {
    // A sequence that contains itself would nest forever: it ends like a nesting too deep.
    if (level > kMaxTreeLevel || std::find(path.begin(), path.end(), sequence.get()) != path.end())
        throw std::runtime_error("recursiveSequenceTree recursive level too high!");
    json.addStringUTF8ToObject(node, "name", sequence->sequenceName);
    json.addStringUTF8ToObject(node, "ID", sequence->ID);
    addTrueFlag(json, node, "isMulticamClip", sequence->isMulticamClip);
    // Pushed after the check above, since a sequence already on the path would find itself there.
    path.push_back(sequence.get());
    rapidjson::Value children;
    json.createEmptyArray(children);
    std::vector<qvUtf8String> seen;
    for (const std::weak_ptr<SequenceInfos>& entry : sequence->childrenSequence) {
        const std::shared_ptr<SequenceInfos> child = entry.lock();
        // A child nested several times in the same parent gets one node, compared by ID: children
        // B, B, C give B and C. The list is local to this node, so the same child can still appear
        // under another parent.
        if (!child || std::find(seen.begin(), seen.end(), child->ID) != seen.end())
            continue;
        seen.push_back(child->ID);
        rapidjson::Value childNode;
        json.createEmptyObject(childNode);
        fillSequenceTreeNode(level + 1, json, childNode, child, path);
        json.addObjectToArray(children, childNode);
    }
    // Restores the path for the caller, so that the next sibling does not see this sequence as an
    // ancestor. When a deeper call throws, this step is skipped, which does no harm: the path
    // belongs to recursiveSequenceTree and is destroyed with that call.
    path.pop_back();
    json.addArrayToObject(node, "childrenSequence", children);
}
