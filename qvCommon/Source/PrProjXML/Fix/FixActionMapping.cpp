/*
 * Joins two sides by string key: the actions held in `fix` and the records parsed from the
 * project. The actions are first sorted into indexes by the type of their target; then one pass
 * per record collection looks each accepted record up in the matching index and writes
 * record-to-action pairs into `fix.tagToAction`, in the slot of the action's id. Because the
 * passes walk the records and not the actions, one action can be bound to several records that
 * share a key, and an action that matches no record leaves no entry.
 */
#include "PrProjXML/Fix/FixActionMapping.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/FileProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace {

using ActionsByKey = std::unordered_map<qvUtf8String, PrProjActionList>;

// The actions of one run, sorted by what their key names.
struct GatheredActions {
    ActionsByKey projectItemActions;
    ActionsByKey fileItemActions;
    ActionsByKey trackItemActions;
    ActionsByKey noProjectItemActions;
    ActionsByKey sequenceActions;

    // The file flag counts only for itemType_projectItem: it decides whether the action is later
    // compared with file project items or with clip project items. A null result makes `add` drop
    // the action.
    ActionsByKey* indexFor(const PrProjAction& action) {
        switch (action.itemType) {
        case itemType_projectItem:
            return action.isFileProjectItem ? &fileItemActions : &projectItemActions;
        case itemType_trackItem:
            return &trackItemActions;
        case itemType_noProjectItem:
            return &noProjectItemActions;
        case itemType_sequence:
            return &sequenceActions;
        default:
            return nullptr;
        }
    }

    void add(const std::shared_ptr<PrProjAction>& action) {
        const qvUtf8String key = FixProject::getBindingKey(*action);
        ActionsByKey* index = indexFor(*action);
        // An empty key would match every record read without an id.
        if (index && key != "")
            (*index)[key].push_back(action);
    }
};

// Actions under one key keep the order in which the groups and their lists are walked, and
// bindRecord depends on that order because its last action of a kind wins.
GatheredActions gatherActions(const FixProject& fix) {
    GatheredActions gathered;
    for (const auto& [groupKey, group] : fix.groupKeyToActions)
        for (const auto& list : *group)
            for (const auto& action : *list)
                gathered.add(action);
    return gathered;
}

// Null means that no action names this key. The pointer refers into the index, which must stay
// unchanged while it is used.
const PrProjActionList* actionsOf(const ActionsByKey& index, const qvUtf8String& key) {
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &found->second;
}

// There is one map per action kind, so a record can hold a replacement and a marker action side by
// side. An id outside the range makes `at` throw.
std::unordered_map<std::shared_ptr<TagXMLInfos>, std::shared_ptr<PrProjAction>>&
tagMapOf(FixProject& fix, const PrProjAction& action) {
    return fix.tagToAction.at(static_cast<size_t>(action.id));
}

// A clip project item keeps every action of a kind: each further one is bound to a copy of the record.
void bindClipProjectItem(FixProject& fix, const std::shared_ptr<ClipProjectItemXMLInfos>& item,
                         const PrProjActionList& actions) {
    for (const auto& action : actions) {
        auto& tagMap = tagMapOf(fix, *action);
        // The map compares shared_ptr keys by address, so a copied record is a new key although it
        // carries the same ids. Three actions of one kind give one entry for the record itself and
        // two for fresh copies.
        if (tagMap.count(item) == 0)
            tagMap[item] = action;
        else
            tagMap[std::make_shared<ClipProjectItemXMLInfos>(*item)] = action;
    }
}

// Other records keep only the last action of a kind.
void bindRecord(FixProject& fix, const std::shared_ptr<TagXMLInfos>& record,
                const PrProjActionList& actions) {
    for (const auto& action : actions)
        tagMapOf(fix, *action)[record] = action;
}

void bindClipProjectItems(const ProjectInfosXML& index, FixProject& fix, const ActionsByKey& actions) {
    if (actions.empty())
        return;
    for (const auto& [uid, record] : index.clipProjectItemsInfos) {
        if (!index.isRefValid(record, true))
            continue;
        const auto item = std::static_pointer_cast<ClipProjectItemXMLInfos>(record);
        // The `id` is tried only when no action names the prProID; the two lists are never merged.
        const PrProjActionList* taken = actionsOf(actions, item->prProID);
        if (!taken)
            taken = actionsOf(actions, item->id);
        if (taken)
            bindClipProjectItem(fix, item, *taken);
    }
}

using KeyOfRecord = std::function<qvUtf8String(const std::shared_ptr<TagXMLInfos>&)>;

void bindRecords(const ProjectInfosXML& index, const TagXMLInfosMap& records, FixProject& fix,
                 const ActionsByKey& actions, const KeyOfRecord& keyOf) {
    if (actions.empty())
        return;
    for (const auto& [id, record] : records) {
        // `keyOf` casts without a check, so it is called with records of the one collection it was
        // written for.
        if (!index.isRefValid(record, true))
            continue;
        if (const PrProjActionList* taken = actionsOf(actions, keyOf(record)))
            bindRecord(fix, record, *taken);
    }
}

template <typename T>
qvUtf8String prProIDOf(const std::shared_ptr<TagXMLInfos>& record) {
    return std::static_pointer_cast<T>(record)->prProID;
}

// Real projects rarely give a track item a node id, so most are known by their ObjectID alone.
qvUtf8String trackItemKeyOf(const std::shared_ptr<TagXMLInfos>& record) {
    return std::static_pointer_cast<ClipTrackItemXMLInfos>(record)->referenceKey();
}

qvUtf8String normalisedFilePath(const std::shared_ptr<TagXMLInfos>& record) {
    return prprojXMLTools::normalisedMediaPath(std::static_pointer_cast<MediaXMLInfos>(record)->filePath);
}

qvUtf8String objectIdOf(const std::shared_ptr<TagXMLInfos>& record) {
    return record->id;
}

} // namespace

QvResult preprocessXmlInfosToActions(std::shared_ptr<ProjectInfosXML> index, FixProject& fix) {
    const GatheredActions gathered = gatherActions(fix);
    bindClipProjectItems(*index, fix, gathered.projectItemActions);
    bindRecords(*index, index->fileProjectItemsInfos, fix, gathered.fileItemActions,
                prProIDOf<FileProjectItemXMLInfos>);
    bindRecords(*index, index->clipTrackItemInfos, fix, gathered.trackItemActions, trackItemKeyOf);
    // Media are matched by path and not by id, so two media records with the same normalised path
    // both receive the action.
    bindRecords(*index, index->mediasInfos, fix, gathered.noProjectItemActions, normalisedFilePath);
    bindRecords(*index, index->sequencesInfos, fix, gathered.sequenceActions, objectIdOf);
    return QvResult::success();
}
