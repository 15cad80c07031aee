/*
 * Turns a JSON file of requested fixes into typed action objects inside a FixProject. The root
 * object maps group keys to arrays of action objects; the groups are walked in file order, and
 * each action's name selects a reader from kReaders. A reader pulls its members through
 * ActionFields, which remembers what failed so that the error can name the member, and storeAction
 * files the finished object under its group and kind. Global actions only raise a flag in `fix`,
 * and an element whose name is not recognised is passed over without an error.
 */
#include "PrProjXML/Fix/FixActionsReader.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/HoldFrameFixAction.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/MarkersFixAction.h"
#include "PrProjXML/Fix/PrProjActionNames.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/Fix/SetSeqTrackOrderAction.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "PrProjXML/Fix/UnMergeAction.h"
#include "Utils/QV_JSON.h"
#include "Utils/qvLogging.h"

#include <string>

namespace {

const std::string kErrorPrefix = "Error Reading Json : ";

// The index is that of the group in the root object, not the action's place in its array.
QvResult fieldError(size_t groupIndex, const std::string& field, const std::string& reason) {
    // For group 2 and a failing itemID the text starts with "Error Reading Json : Object at index
    // 2 and key : itemID : ", followed by the reason.
    return QvResult::error(kErrorPrefix + "Object at index " + std::to_string(groupIndex) +
                           " and key : " + field + " : " + reason);
}

// Reads the members of one action object in order and remembers the first one that fails.
class ActionFields {
public:
    // Both arguments are kept as references, so the document must outlive this object.
    ActionFields(const QV_JSON& json, const rapidjson::Value& object) : m_json(json), m_object(object) {}

    // The required readers return false on failure, which lets callers chain them with ||: the
    // chain stops at the first bad member, and that is the one reported.
    bool text(const char* key, qvUtf8String& out) {
        return passes(key, m_json.getString(m_object, key, out));
    }
    bool flag(const char* key, bool& out) { return passes(key, m_json.getBool(m_object, key, out)); }
    bool integer(const char* key, int64_t& out) { return passes(key, m_json.getInt64(m_object, key, out)); }
    bool number(const char* key, double& out) { return passes(key, m_json.getDouble(m_object, key, out)); }

    bool path(const char* key, qvUtf8String& out) {
        if (!text(key, out))
            return false;
        // The path is rewritten in place right after the read, so the action holds the processed
        // form and later path comparisons work on that form.
        prprojXMLTools::processMediaPath(out, true);
        return true;
    }

    // A missing or mistyped optional member keeps the default.
    void optionalFlag(const char* key, bool& out) { m_json.getBool(m_object, key, out); }
    void optionalText(const char* key, qvUtf8String& out) { m_json.getString(m_object, key, out); }

    // Absent or null: empty. Elements that are no 32-bit integer read as -1.
    bool trackOrder(const char* key, std::vector<int>& out) {
        // Clearing first makes an absent member and an empty array give the same result.
        out.clear();
        const auto member = m_object.FindMember(key);
        if (member == m_object.MemberEnd() || member->value.IsNull())
            return true;
        if (!member->value.IsArray())
            return passes(key, QV_JSON::kWrongKind);
        // The size is tested before anything is copied: 100 entries pass, 101 are refused. The
        // reason is set by hand because it contains the limit, which no status code carries.
        if (member->value.Size() > MAX_TRACK_ORDER_SIZE) {
            m_failedField = key;
            m_failedReason = "More than " + std::to_string(MAX_TRACK_ORDER_SIZE) + " tracks";
            return false;
        }
        // The array [2, "a", 0, 1.5] becomes 2, -1, 0, -1, so positions are kept even where an
        // element is unusable.
        for (const rapidjson::Value& element : member->value.GetArray())
            out.push_back(element.IsInt() ? element.GetInt() : -1);
        return true;
    }

    // Meaningful only after one of the required reads or trackOrder has returned false; before
    // that both texts are empty.
    QvResult failure(size_t groupIndex) const {
        return fieldError(groupIndex, m_failedField, m_failedReason);
    }

private:
    bool passes(const char* key, int status) {
        if (status == QV_JSON::kFound)
            return true;
        m_failedField = key;
        m_failedReason = QV_JSON::statusText(status);
        return false;
    }

    const QV_JSON& m_json;
    const rapidjson::Value& m_object;
    std::string m_failedField;
    std::string m_failedReason;
};

using ActionPtr = std::shared_ptr<PrProjAction>;

// Like the other readers, returns null only after `in` has recorded a failure, which readAction
// relies on when it builds the error.
ActionPtr readReplaceMediaPath(ActionFields& in) {
    auto action = std::make_shared<ReplaceAction>();
    if (!in.path("input_file", action->inputFile) || !in.text("projectItemID", action->itemID) ||
        !in.path("output_file", action->outputFile) ||
        !in.flag("isFileProjectItem", action->isFileProjectItem))
        return nullptr;
    // The panel's output paths have always been normalised twice; keep what it relies on.
    prprojXMLTools::processMediaPath(action->outputFile, true);
    // The literal "noProjectItem" in place of an id makes the action target media by path; with
    // any other id the mapping searches the project items, using isFileProjectItem to choose the
    // collection.
    action->itemType = action->itemID == "noProjectItem" ? itemType_noProjectItem : itemType_projectItem;
    return action;
}

ActionPtr readMarkers(ActionFields& in) {
    auto action = std::make_shared<MarkersFixAction>();
    if (!in.path("input_file", action->inputFile) || !in.text("itemID", action->itemID) ||
        !in.number("ticksShift", action->ticksShift))
        return nullptr;
    action->itemType = itemType_projectItem;
    return action;
}

// Serves two action kinds that have the same members; itemType alone decides whether the mapping
// looks among project items or track items.
ActionPtr readKeyframes(ActionFields& in, PRPROJ_ITEM_TYPE itemType) {
    auto action = std::make_shared<KeyframesFixAction>();
    if (!in.text("itemID", action->itemID) || !in.number("ticksShift", action->ticksShift))
        return nullptr;
    action->itemType = itemType;
    return action;
}

ActionPtr readProjectItemKeyframes(ActionFields& in) {
    return readKeyframes(in, itemType_projectItem);
}

ActionPtr readTrackItemKeyframes(ActionFields& in) {
    return readKeyframes(in, itemType_trackItem);
}

ActionPtr readSubclip(ActionFields& in) {
    auto action = std::make_shared<SubClipFixAction>();
    if (!in.path("input_file", action->inputFile) || !in.text("projectItemID", action->itemID))
        return nullptr;
    action->itemType = itemType_projectItem;
    return action;
}

ActionPtr readHardSubclip(ActionFields& in) {
    auto action = std::make_shared<HardSubClipFixAction>();
    // Both points are required, but -1 is accepted here and later leaves the boundary concerned
    // unchanged.
    if (!in.path("input_file", action->inputFile) || !in.text("projectItemID", action->itemID) ||
        !in.integer("subclipInPointTicks", action->subclipInPointTicks) ||
        !in.integer("subclipOutPointTicks", action->subclipOutPointTicks))
        return nullptr;
    action->itemType = itemType_projectItem;
    return action;
}

ActionPtr readHoldFrame(ActionFields& in) {
    auto action = std::make_shared<HoldFrameFixAction>();
    if (!in.path("input_file", action->inputFile) || !in.text("itemID", action->itemID) ||
        !in.number("newHoldFrame", action->newHoldFrame))
        return nullptr;
    action->itemType = itemType_trackItem;
    return action;
}

ActionPtr readUnMerge(ActionFields& in) {
    auto action = std::make_shared<UnMergeAction>();
    if (!in.text("itemID", action->itemID))
        return nullptr;
    action->itemType = itemType_projectItem;
    return action;
}

ActionPtr readTrackItemInfos(ActionFields& in) {
    auto action = std::make_shared<SetTrackItemInfosAction>();
    if (!in.text("itemID", action->itemID))
        return nullptr;
    in.optionalFlag("setInOutPoints", action->setInOutPoints);
    // The two points are required only when the flag is set. Without it they are not read, even if
    // they are present, and keep their defaults.
    if (action->setInOutPoints && (!in.integer("trackItemInPoint", action->trackItemInPoint) ||
                                   !in.integer("trackItemOutPoint", action->trackItemOutPoint)))
        return nullptr;
    in.optionalFlag("setAdjustmentLayer", action->setAdjustmentLayer);
    in.optionalText("audioGain", action->audioGain);
    action->itemType = itemType_trackItem;
    return action;
}

ActionPtr readSeqTrackOrder(ActionFields& in) {
    auto action = std::make_shared<SetSeqTrackOrderAction>();
    // The sequence id is stored in itemID, the same member the other readers fill with the id of
    // their target.
    if (!in.text("sequenceID", action->itemID) ||
        !in.trackOrder("videoTrack_fromOldIndexToNew", action->videoTrackFromOldIndexToNew) ||
        !in.trackOrder("audioTrack_fromOldIndexToNew", action->audioTrackFromOldIndexToNew))
        return nullptr;
    action->itemType = itemType_sequence;
    return action;
}

using ActionReader = ActionPtr (*)(ActionFields&);

// Indexed by PRPROJ_ACTION_ID.
constexpr ActionReader kReaders[kPrProjActionKindCount] = {
    readReplaceMediaPath,   readMarkers, readProjectItemKeyframes,
    readTrackItemKeyframes, readSubclip, readHardSubclip,
    readHoldFrame,          readUnMerge, readTrackItemInfos,
    readSeqTrackOrder};

// Only warns: the action stays stored in its group, but the mapping tests the same key and leaves
// an action with an empty one unbound.
void warnIfUnbindable(const PrProjAction& action) {
    if (FixProject::getBindingKey(action) == "")
        QV_LOG(QV_LOG_WARN, "Action " << PrProjActionNames::actionName(action.id) << " of key "
                                      << action.groupKey << " names no item : it will not be carried out");
}

void storeAction(const ActionPtr& action, PRPROJ_ACTION_ID kind, const qvUtf8String& groupKey,
                 PrProjActionGroup& group, FixProject& fix) {
    // The id and group key have to be set before warnIfUnbindable is called, since its message
    // prints both.
    action->id = kind;
    action->success = false;
    action->groupKey = groupKey;
    group.at(kind)->push_back(action);
    // Raised once per kind for the whole file, whichever group the action came from.
    fix.actionKindPresent.at(kind) = true;
    warnIfUnbindable(*action);
}

QvResult readAction(const QV_JSON& json, const rapidjson::Value& element, size_t groupIndex,
                    const qvUtf8String& groupKey, PrProjActionGroup& group, FixProject& fix) {
    // An element that is not an object stops the whole read, unlike an object with an unknown
    // action name.
    if (!QV_JSON::isObject(element))
        return fieldError(groupIndex, "Impossible to get Object in Action Array",
                          QV_JSON::statusText(QV_JSON::kWrongKind));
    // The status of this read is ignored; a missing or mistyped name is not reported here, and the
    // two lookups below decide what happens to the element.
    qvUtf8String name;
    json.getString(element, "action", name);
    size_t globalIndex = 0;
    // Global names are tested first. Such an element needs no other member: it only sets its flag
    // and is not stored in the group.
    if (PrProjActionNames::findGlobalAction(name, globalIndex)) {
        fix.globalActionRequested.at(globalIndex) = true;
        return QvResult::success();
    }
    PRPROJ_ACTION_ID kind = noActionKind;
    // Returning success skips just this element, and the rest of the array is still read.
    if (!PrProjActionNames::findKind(name, kind))
        return QvResult::success();
    ActionFields fields(json, element);
    // The kind indexes the table directly, so the order of kReaders must match PRPROJ_ACTION_ID. A
    // new kind needs its reader at the same position, otherwise members would be read for the
    // wrong action type.
    const ActionPtr action = kReaders[kind](fields);
    if (!action)
        return fields.failure(groupIndex);
    storeAction(action, kind, groupKey, group, fix);
    return QvResult::success();
}

QvResult readGroup(const QV_JSON& json, const rapidjson::Value::ConstMemberIterator& member,
                   size_t groupIndex, FixProject& fix) {
    // The length is passed along so that a JSON key containing a NUL character is not cut there.
    const qvUtf8String groupKey(std::string(member->name.GetString(), member->name.GetStringLength()));
    // The group is obtained before its value is checked, so it is present in `fix` even when the
    // array is empty or the value is refused.
    const std::shared_ptr<PrProjActionGroup> group = fix.getOrCreateAction(groupKey);
    if (!member->value.IsArray())
        return QvResult::error(kErrorPrefix + "Element in Object is not Array");
    // Tested before any element is read: an array of 10000 is accepted, while one of 10001 adds no
    // action at all.
    if (member->value.Size() > MAX_ACTION_PER_KEY)
        return QvResult::error(kErrorPrefix + "Object at index " + std::to_string(groupIndex) + " has " +
                               std::to_string(member->value.Size()) +
                               " actions, more than MAX_ACTION_PER_KEY " +
                               std::to_string(MAX_ACTION_PER_KEY));
    for (const rapidjson::Value& element : member->value.GetArray()) {
        const QvResult result = readAction(json, element, groupIndex, groupKey, *group, fix);
        if (result.isError)
            return result;
    }
    return QvResult::success();
}

} // namespace

QvResult readJSONReplaceAndFixActions(const qvUtf8String& path, FixProject& fix) {
    QV_JSON json;
    const QvResult read = json.readJSONObjectFile(path);
    if (read.isError)
        return read;
    // Used only after readJSONObjectFile has succeeded, because counting and iterating members
    // requires the root to be an object.
    const rapidjson::Value& root = json;
    if (root.MemberCount() > MAX_ACTION_KEYS)
        return QvResult::error(kErrorPrefix + "Object has " + std::to_string(root.MemberCount()) +
                               " keys, more than " + std::to_string(MAX_ACTION_KEYS));
    // Counts root members in file order from 0, skipping none, so an error index can be matched to
    // the file by counting its keys.
    size_t groupIndex = 0;
    for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member, ++groupIndex) {
        const QvResult result = readGroup(json, member, groupIndex, fix);
        if (result.isError)
            return result;
    }
    return QvResult::success();
}
