/*
 * Turns the action records into the JSON result file. Each group becomes an array under its key,
 * with one object per action: its name, the members of its kind, then its success flag. The
 * requested global actions follow in an array of their own under "global". Success flags are
 * copied as they stand, so the writer must run once they are final. The files' paths are rewritten
 * with slashes inside the shared records along the way.
 */
#include "PrProjXML/Fix/FixResultWriter.h"

#include "PrProjXML/Fix/HardSubClipFixAction.h"
#include "PrProjXML/Fix/HoldFrameFixAction.h"
#include "PrProjXML/Fix/KeyframesFixAction.h"
#include "PrProjXML/Fix/MarkersFixAction.h"
#include "PrProjXML/Fix/PrProjActionNames.h"
#include "PrProjXML/Fix/ReplaceAction.h"
#include "PrProjXML/Fix/SetTrackItemInfosAction.h"
#include "PrProjXML/Fix/SubClipFixAction.h"
#include "Utils/QV_JSON.h"

#include <algorithm>
#include <array>

namespace {

// The order in which a group's lists are echoed.
constexpr std::array<PRPROJ_ACTION_ID, kPrProjActionKindCount> kResultOrder = {
    replaceMediaPath,       fixSubclip,
    fixHardSubclip,         fixKeyFrames_projectItem,
    fixKeyFrames_trackItem, fixMarkers_projectItem,
    fixHoldFrame_trackItem, unMergeClips,
    setTrackItemInfos,      setSeqTrackOrder};

// Works in place, so C:\a\b.mov becomes C:/a/b.mov in the record itself and later readers of the
// record get the new text.
void toForwardSlashes(qvUtf8String& path) {
    std::replace(path.Str().begin(), path.Str().end(), '\\', '/');
}

void addReplace(QV_JSON& json, rapidjson::Value& out, ReplaceAction& action) {
    toForwardSlashes(action.inputFile);
    toForwardSlashes(action.outputFile);
    // Written only when true; a reader must take a missing member as false.
    if (action.isFileProjectItem)
        json.addBoolToObject(out, "isFileProjectItem", true);
    json.addStringUTF8ToObject(out, "projectItemID", action.itemID);
    json.addStringUTF8ToObject(out, "input_file", action.inputFile);
    json.addStringUTF8ToObject(out, "output_file", action.outputFile);
}

void addSubclip(QV_JSON& json, rapidjson::Value& out, SubClipFixAction& action) {
    toForwardSlashes(action.inputFile);
    json.addStringUTF8ToObject(out, "input_file", action.inputFile);
    json.addStringUTF8ToObject(out, "projectItemID", action.itemID);
}

void addHardSubclip(QV_JSON& json, rapidjson::Value& out, HardSubClipFixAction& action) {
    toForwardSlashes(action.inputFile);
    json.addStringUTF8ToObject(out, "input_file", action.inputFile);
    // Tick positions go out as 64-bit integers, because a double cannot hold each whole number
    // above 2^53 exactly.
    json.addInt64ToObject(out, "subclipInPointTicks", action.subclipInPointTicks);
    json.addInt64ToObject(out, "subclipOutPointTicks", action.subclipOutPointTicks);
}

void addKeyframes(QV_JSON& json, rapidjson::Value& out, const KeyframesFixAction& action) {
    json.addStringUTF8ToObject(out, "itemID", action.itemID);
    json.addDoubleToObject(out, "ticksShift", action.ticksShift);
}

void addMarkers(QV_JSON& json, rapidjson::Value& out, MarkersFixAction& action) {
    toForwardSlashes(action.inputFile);
    json.addStringUTF8ToObject(out, "input_file", action.inputFile);
    json.addStringUTF8ToObject(out, "itemID", action.itemID);
    json.addDoubleToObject(out, "ticksShift", action.ticksShift);
}

void addHoldFrame(QV_JSON& json, rapidjson::Value& out, HoldFrameFixAction& action) {
    toForwardSlashes(action.inputFile);
    json.addStringUTF8ToObject(out, "input_file", action.inputFile);
    json.addStringUTF8ToObject(out, "itemID", action.itemID);
    json.addDoubleToObject(out, "newHoldFrame", action.newHoldFrame);
}

void addTrackItemInfos(QV_JSON& json, rapidjson::Value& out, const SetTrackItemInfosAction& action) {
    json.addStringUTF8ToObject(out, "itemID", action.itemID);
    // The two points mean something only with this flag, so they are left out together when it is
    // off.
    if (action.setInOutPoints) {
        json.addBoolToObject(out, "setInOutPoints", true);
        json.addInt64ToObject(out, "trackItemInPoint", action.trackItemInPoint);
        json.addInt64ToObject(out, "trackItemOutPoint", action.trackItemOutPoint);
    }
    if (action.setAdjustmentLayer)
        json.addBoolToObject(out, "setAdjustmentLayer", true);
    // An empty gain means that no gain was asked for, and the member is omitted.
    if (action.audioGain != "")
        json.addStringUTF8ToObject(out, "audioGain", action.audioGain);
}

// The members between "action" and "success"; the list's kind tells the record's type.
void addKindMembers(QV_JSON& json, rapidjson::Value& out, PRPROJ_ACTION_ID kind, PrProjAction& action) {
    // The casts are unchecked: a record must sit in the list of its own kind, or a wrong type is
    // read. A new kind with its own record type needs a case here, since the default branch writes
    // nothing but itemID.
    switch (kind) {
    case replaceMediaPath:
        return addReplace(json, out, static_cast<ReplaceAction&>(action));
    case fixSubclip:
        return addSubclip(json, out, static_cast<SubClipFixAction&>(action));
    case fixHardSubclip:
        return addHardSubclip(json, out, static_cast<HardSubClipFixAction&>(action));
    case fixKeyFrames_projectItem:
    case fixKeyFrames_trackItem:
        return addKeyframes(json, out, static_cast<KeyframesFixAction&>(action));
    case fixMarkers_projectItem:
        return addMarkers(json, out, static_cast<MarkersFixAction&>(action));
    case fixHoldFrame_trackItem:
        return addHoldFrame(json, out, static_cast<HoldFrameFixAction&>(action));
    case setTrackItemInfos:
        return addTrackItemInfos(json, out, static_cast<SetTrackItemInfosAction&>(action));
    case setSeqTrackOrder:
        return json.addStringUTF8ToObject(out, "sequenceID", action.itemID);
    case unMergeClips:
    default:
        return json.addStringUTF8ToObject(out, "itemID", action.itemID);
    }
}

// Results come out by kind, in kResultOrder, and within a kind in list order. A group with two
// markers and one replacement gives three objects, the replacement first. A group whose lists are
// empty still gets its key, with an empty array.
void addGroup(QV_JSON& json, const qvUtf8String& key, const PrProjActionGroup& group) {
    rapidjson::Value results;
    json.createEmptyArray(results);
    for (const PRPROJ_ACTION_ID kind : kResultOrder) {
        for (const std::shared_ptr<PrProjAction>& action : *group.at(kind)) {
            rapidjson::Value result;
            json.createEmptyObject(result);
            json.addStringUTF8ToObject(result, "action", PrProjActionNames::resultName(kind));
            addKindMembers(json, result, kind, *action);
            json.addBoolToObject(result, "success", action->success);
            json.addObjectToArray(results, result);
        }
    }
    json.addArrayToObject(json, key, results);
}

// Looks up the outcome by the same index that isRequested uses; for media history the record's own
// flag is ignored.
bool globalSuccess(const FixProject& fix, size_t index) {
    // Removing the media history never fails: a project without history has nothing to remove.
    return index == FixProject::kRemoveMediaHistory || fix.globalActions->at(index)->success;
}

void addGlobalActions(QV_JSON& json, const FixProject& fix) {
    rapidjson::Value results;
    json.createEmptyArray(results);
    for (size_t index = 0; index < FixProject::kGlobalActionCount; ++index) {
        // Skipped actions leave no trace: if index 1 alone was requested, the array has a single
        // object.
        if (!fix.isRequested(index))
            continue;
        rapidjson::Value result;
        json.createEmptyObject(result);
        json.addStringUTF8ToObject(result, "action", PrProjActionNames::globalActionName(index));
        json.addBoolToObject(result, "success", globalSuccess(fix, index));
        json.addObjectToArray(results, result);
    }
    json.addArrayToObject(json, "global", results);
}

// Decides whether the "global" key is written at all, so that a fix without global actions does
// not get an empty array.
bool anyGlobalRequested(const FixProject& fix) {
    return std::find(fix.globalActionRequested.begin(), fix.globalActionRequested.end(), true) !=
           fix.globalActionRequested.end();
}

} // namespace

// The const on fix does not reach the records behind its shared pointers, which is why their paths
// can change here.
QvResult writeJSONReplaceAndFixActions(const qvUtf8String& path, const FixProject& fix) {
    QV_JSON json;
    json.initEmptyJSON(true);
    // The map is unordered, so the order of the groups in the file is unspecified and readers must
    // find them by key.
    for (const auto& [key, group] : fix.groupKeyToActions) {
        // That key belongs to the global actions.
        if (key != "global")
            addGroup(json, key, *group);
    }
    if (anyGlobalRequested(fix))
        addGlobalActions(json, fix);
    // The JSON is complete in memory before the file is written, so failures at this step concern
    // the output file and are returned with the path-independent message of QV_JSON.
    const QV_JSON_ERR written = json.writeJSONFile(path);
    if (written != QV_JSON_NO_ERROR)
        return QvResult::error("Impossible to write JSON Result File : " +
                               QV_JSON::getJsonErrMsg(written).Str());
    return QvResult::success();
}
