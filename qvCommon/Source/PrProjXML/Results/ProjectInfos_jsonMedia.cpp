/*
 * Writes the bins, project items and media files of a project as three sections of the JSON
 * result. Each public method walks one map of the project, passes over the records that do not
 * belong in the output, and has a helper fill one object per remaining record. Records point at
 * each other through weak pointers, so the helpers lock each link before reading it. A dead media,
 * track item or sequence link is skipped, whereas a dead child of a bin is logged and thrown as a
 * runtime_error, which ends the export of the section.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Results/jsonResultLists.h"
#include "Utils/qvLogging.h"

#include <stdexcept>

namespace {

// The parent bin of a bin position, when both are alive.
std::shared_ptr<BinInfos> parentBinOf(const std::weak_ptr<BinRelativeInfos>& position, int16_t& index) {
    const std::shared_ptr<BinRelativeInfos> place = position.lock();
    if (!place)
        return nullptr;
    // Set as soon as the position is alive, even if the parent bin turns out to be gone, so
    // callers may rely on the index only when a bin is returned.
    index = place->index;
    return place->parentBin.lock();
}

// A child is either a sub-bin or a project item, and isBin decides which of the two links is read.
// When that link is dead the function logs and throws instead of returning an empty id, so a bin
// is not written with a child silently missing. Nothing here catches the exception.
qvUtf8String childObjectId(const BinRelativeInfos& child, const BinInfos& bin) {
    if (child.isBin) {
        if (const std::shared_ptr<BinInfos> childBin = child.childBin.lock())
            return childBin->objectId;
        const qvUtf8String message =
            "Bin Child is Bin but binObject attached is nullptr for binID : " + bin.objectId;
        resultLog("operator()").log(QV_LOG_ERR, message);
        throw std::runtime_error(message.Str());
    }
    if (const std::shared_ptr<ProjectItemInfos> item = child.childProjectItem.lock())
        return item->objectId;
    const qvUtf8String message =
        "Bin Child is ProjectItem but ProjectItem attached is nullptr for binID : " + bin.objectId;
    resultLog("operator()").log(QV_LOG_ERR, message);
    throw std::runtime_error(message.Str());
}

void addOneBin(QV_JSON& json, const BinInfos& bin, rapidjson::Value& bins) {
    rapidjson::Value object;
    json.createEmptyObject(object);
    json.addStringUTF8ToObject(object, "objectId", bin.objectId);
    json.addStringUTF8ToObject(object, "name", bin.name);
    int16_t index = -1;
    // A bin with no live parent gets neither key. This is not reported, unlike the same case for a
    // project item in addBinPlace.
    if (const std::shared_ptr<BinInfos> parent = parentBinOf(bin.binPosition, index)) {
        json.addStringUTF8ToObject(object, "binObjectId", parent->objectId);
        json.addStringUTF8ToObject(object, "binIndex", decimal(index));
    }
    UniqueTextList children;
    for (const std::shared_ptr<BinRelativeInfos>& child : bin.children)
        children.add(childObjectId(*child, bin));
    addListIfAny(json, object, "itemObjectIdList", children.items());
    addTrueFlag(json, object, "isRootBin", bin.isRootBin);
    addTrueFlag(json, object, "isSmartBin", bin.isSmartBin);
    // Keyed by objectId, the same value that binObjectId and the parent's itemObjectIdList hold,
    // so a reader can follow the bin tree in both directions.
    json.addObjectToObject(bins, bin.objectId, object);
}

// The shape of "mediaPath" depends on the item. A merged clip gets an array of its distinct paths:
// live medias a.wav, a.wav and b.mov give two entries. Another item gets a plain string when it
// has exactly one live media with a non-empty path, and no key when it has none. Dead media links
// are dropped before counting, so one live and one dead media count as a single path.
void addMediaPath(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    std::vector<qvUtf8String> paths;
    for (const std::weak_ptr<MediaInfos>& entry : item.medias)
        if (const std::shared_ptr<MediaInfos> media = entry.lock())
            paths.push_back(media->mediaPath);
    if (item.isMergedClip) {
        std::vector<qvUtf8String> distinct;
        for (const qvUtf8String& path : paths)
            pushBackUniqueText(distinct, path);
        json.addStringUTF8ArrayToObject(object, "mediaPath", distinct);
    } else if (paths.size() == 1) {
        if (paths.front() != "")
            json.addStringUTF8ToObject(object, "mediaPath", paths.front());
    } else if (paths.size() > 1) {
        resultLog("addProjectItemInfosToJSON")
            .log(QV_LOG_ERR,
                 "multiple mediaPath detected for non merged clip, for projectItem: ", item.objectId, " - ",
                 item.name);
        // The empty text keeps the key present, which sets this ambiguous case apart from an item
        // without media, where the key is absent.
        json.addStringUTF8ToObject(object, "mediaPath", "");
    }
}

void addBinPlace(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    int16_t index = -1;
    const std::shared_ptr<BinInfos> parent = parentBinOf(item.binPosition, index);
    // Both keys are written together or not at all: an index means nothing without its bin. The
    // item itself stays in the output.
    if (!parent) {
        resultLog("addProjectItemInfosToJSON")
            .log(QV_LOG_ERR, "Error in BinRelativeInfos for ProjectItem ", item.objectId);
        return;
    }
    json.addStringUTF8ToObject(object, "binObjectId", parent->objectId);
    json.addStringUTF8ToObject(object, "indexInBin", decimal(index));
}

void addUsedGraphicRefs(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    UniqueTextList keys;
    // Track items that are gone or not marked as used are left out. The pointer locked in the
    // condition keeps the item alive while its key is read.
    for (const std::weak_ptr<TrackItemInfos>& entry : item.graphicTrackItemRefs)
        if (const std::shared_ptr<TrackItemInfos> trackItem = entry.lock(); trackItem && trackItem->isUsed)
            keys.add(trackItem->referenceKey());
    addListIfAny(json, object, "graphicTrackItemRefs", keys.items());
}

void addSubclipAndFootage(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    addTrueFlag(json, object, "isSubclip", item.isSubclip);
    // These values are passed on even when they are 0, so a subclip with a zero offset differs
    // from an item that is no subclip, which has none of the three keys.
    if (item.isSubclip) {
        json.addInt64ToObject(object, "subclipStartOffset", item.subclipStartOffset);
        json.addInt64ToObject(object, "subclipEndOffset", item.subclipEndOffset);
        json.addInt64ToObject(object, "subclipHasHardBounds", item.subclipHasHardBounds ? 1 : 0);
    }
    addTrueFlag(json, object, "isInterpretedFootage", item.isInterpretedFootage);
    if (item.isInterpretedFootage)
        json.addInt64ToObject(object, "footageInterpretationFrameRateTicks",
                              item.footageInterpretationFrameRateTicks);
}

void addEffectLists(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    std::vector<qvUtf8String> names;
    std::vector<qvUtf8String> projectItemDeps;
    std::vector<qvUtf8String> sequenceDeps;
    for (const EffectInfos& effect : item.effects) {
        // Falls back from the match name to the display name and then to a fixed text, so that
        // each effect yields one entry. Names are not made unique: the same effect applied twice
        // is listed twice.
        if (effect.matchName != "")
            names.push_back(effect.matchName);
        else
            names.push_back(effect.name != "" ? effect.name : qvUtf8String("Unknown Effect"));
        addProjectItemDepsOfEffect(effect, projectItemDeps);
        // Dependencies are pooled over all the effects of the item, so a sequence used by two
        // effects is meant to appear once, by its ID.
        for (const std::weak_ptr<SequenceInfos>& entry : effect.sequenceDeps)
            if (const std::shared_ptr<SequenceInfos> sequence = entry.lock())
                pushBackUniqueText(sequenceDeps, sequence->ID);
    }
    addListIfAny(json, object, "effects", names);
    addListIfAny(json, object, "projectItemDeps", projectItemDeps);
    addListIfAny(json, object, "sequenceDeps", sequenceDeps);
}

void addShownTrackItems(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    UniqueTextList keys;
    for (const std::weak_ptr<TrackItemInfos>& entry : item.trackItems) {
        const std::shared_ptr<TrackItemInfos> trackItem = entry.lock();
        // Keeps only used items placed in their own right. Components of merged clips and of AE
        // graphic references are held back, in line with the sequence export, which leaves out
        // those kinds of sequences too.
        if (trackItem && trackItem->isUsed && !trackItem->isMergedClipComponent &&
            !trackItem->isAEgraphicRefComponent)
            keys.add(trackItem->referenceKey());
    }
    addListIfAny(json, object, "trackItemNodeIdList", keys.items());
}

void fillProjectItemJson(QV_JSON& json, rapidjson::Value& object, const ProjectItemInfos& item) {
    json.addStringUTF8ToObject(object, "name", item.name);
    addMediaPath(json, object, item);
    json.addStringUTF8ToObject(object, "binPath", item.binPath);
    json.addStringUTF8ToObject(object, "projectItem_nodeId", item.nodeId);
    // An item without a node id is located by its bin and its index there. Items that have one
    // skip this step, so a missing parent bin goes unreported for them.
    if (item.nodeId == "")
        addBinPlace(json, object, item);
    addTrueFlag(json, object, "isFileShortcut", item.isFileShortcut);
    addTrueFlag(json, object, "isReferenceClip", item.isReferenceClip);
    // Derived from the link rather than from a stored flag: the item counts as a sequence only
    // while its SequenceInfos is alive.
    addTrueFlag(json, object, "isSequence", item.sequence.lock() != nullptr);
    addTrueFlag(json, object, "isMergedClip", item.isMergedClip);
    addTrueFlag(json, object, "isMulticamClip", item.isMulticamClip);
    addUsedGraphicRefs(json, object, item);
    std::vector<qvUtf8String> linked;
    addReferenceKeys(item.linkedProjectItems, linked);
    addListIfAny(json, object, "linkedProjectItems", linked);
    addTrueFlag(json, object, "isImageSequence", item.isImageSequence);
    addTrueFlag(json, object, "isStillImage", item.isStillImage);
    addTrueFlag(json, object, "isOfflineClip", item.isOfflineClip);
    addTrueFlag(json, object, "isParentStyle", item.isParentStyle);
    addTrueFlag(json, object, "isPreset", item.isPreset);
    addTrueFlag(json, object, "hasKeyFrames", item.hasKeyFrames);
    addTrueFlag(json, object, "hasMarkers", item.hasMarkers);
    addSubclipAndFootage(json, object, item);
    if (const std::shared_ptr<MediaInfos> proxy = item.proxyMedia.lock())
        json.addStringUTF8ToObject(object, "proxyPath", proxy->mediaPath);
    addTrueFlag(json, object, "isUsed", item.isUsed);
    addEffectLists(json, object, item);
    addShownTrackItems(json, object, item);
}

// The path comes from the key of filePathToMediaInfos and not from media.mediaPath, so the
// "mediaPath" field equals the name under which the entry is stored.
void fillMediaJson(QV_JSON& json, rapidjson::Value& object, const qvUtf8String& path,
                   const MediaInfos& media) {
    json.addStringUTF8ToObject(object, "mediaPath", path);
    json.addInt64ToObject(object, "durationFile", media.durationFile);
    json.addInt64ToObject(object, "durationFileTicks", media.durationFileTicks);
    json.addDoubleToObject(object, "timebaseFile", media.timebaseFile);
    json.addInt64ToObject(object, "timebaseFileTicks", media.timebaseFileTicks);
    // Zero stands for no sample rate and drops the key, while the durations and timebases above
    // are passed on whatever their value.
    if (media.sampleRate != 0)
        json.addInt64ToObject(object, "sampleRate", media.sampleRate);
    json.addStringUTF8ToObject(object, "mediaType", media.mediaType);
    addTrueFlag(json, object, "isFileShortcut", media.isFileShortcut);
    addTrueFlag(json, object, "isOtherData", media.isOtherData);
    addTrueFlag(json, object, "isStillImage", media.isStillImage);
    addTrueFlag(json, object, "isImageSequence", media.isImageSequence);
    addTrueFlag(json, object, "isProxy", media.isProxy);
    addTrueFlag(json, object, "hasOriginalAudioTrackItems", !media.originalAudioTrackItems.empty());
    std::vector<qvUtf8String> keys;
    addReferenceKeys(media.projectItems, keys);
    addListIfAny(json, object, "projectItemNodeIdList", keys);
    // One vector serves three lists in turn. It is emptied in between so that the keys of one list
    // cannot carry over into the next.
    keys.clear();
    addReferenceKeys(media.proxyProjectItems, keys);
    addListIfAny(json, object, "projectItemNodeIdListAsProxy", keys);
    keys.clear();
    addReferenceKeys(media.trackItemsDirectDep, keys);
    addListIfAny(json, object, "trackItemsDirectDep", keys);
    if (media.conformAudioPath != "")
        json.addStringUTF8ToObject(object, "conformAudioPath", media.conformAudioPath);
    if (media.audioPeakPath != "")
        json.addStringUTF8ToObject(object, "audioPeakPath", media.audioPeakPath);
    addTrueFlag(json, object, "isUsed", media.isUsed);
}

} // namespace

void ProjectInfos::addBinInfosToJSON(QV_JSON& json) {
    rapidjson::Value outer;
    rapidjson::Value bins;
    json.createEmptyObject(outer);
    json.createEmptyObject(bins);
    // Two passes over the same map put root bins ahead of the others, whatever the order of their
    // ids. With a child bin "a" and a root bin "b", the output holds "b" and then "a". Since
    // isRootBin matches exactly one of the passes, no bin is written twice.
    for (const bool rootPass : {true, false})
        for (const auto& [id, bin] : idToBinInfos)
            if (bin->isRootBin == rootPass)
                addOneBin(json, *bin, bins);
    json.addObjectToObject(outer, "PrProjXMLInfos", bins);
    json.addObjectToObject(json, "BinsInfos", outer);
}

void ProjectInfos::addProjectItemInfosToJSON(QV_JSON& json) {
    rapidjson::Value outer;
    json.createEmptyObject(outer);
    for (const auto& entry : idToProjectItemInfos) {
        const ProjectItemInfos& item = *entry.second;
        if (isDetachedParentStyle(item))
            continue;
        // Stored under referenceKey() and not under the map's own key, because the other sections
        // name project items by that key, for example in "projectItem_ref".
        addWrapped(json, outer, item.referenceKey(),
                   [&](rapidjson::Value& fields) { fillProjectItemJson(json, fields, item); });
    }
    json.addObjectToObject(json, "ProjectItemInfos", outer);
}

void ProjectInfos::addMediaInfosToJSON(QV_JSON& json) {
    rapidjson::Value outer;
    json.createEmptyObject(outer);
    for (const auto& entry : filePathToMediaInfos) {
        const qvUtf8String& path = entry.first;
        const MediaInfos& media = *entry.second;
        // Leaves out entries without a path, and proxy or preview files that no project item owns.
        // A proxy that is also a project item's media stays, and so does an ordinary file with an
        // empty projectItems list.
        if (path == "" || (media.projectItems.empty() && (media.isProxy || media.isPreviewMedia)))
            continue;
        addWrapped(json, outer, path,
                   [&](rapidjson::Value& fields) { fillMediaJson(json, fields, path, media); });
    }
    json.addObjectToObject(json, "MediaInfos", outer);
}
