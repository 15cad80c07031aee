/*
 * Translates between action kinds and their names in files, by position in two fixed tables.
 * Lookup by name is a linear search that leaves its output untouched when nothing matches.
 */
#include "PrProjXML/Fix/PrProjActionNames.h"

#include "PrProjXML/Fix/FixProject.h"

#include <array>

namespace {

// The position of a name is its enum value, so the order must follow PRPROJ_ACTION_ID.
constexpr std::array<const char*, kPrProjActionKindCount> kActionNames = {
    "replaceMediaPath",  "fixMarkers_projectItem", "fixKeyFrames_projectItem", "fixKeyFrames_trackItem",
    "fixSubclip",        "fixHardSubclip",         "fixHoldFrame_trackItem",   "unMergeClips",
    "setTrackItemInfos", "setSeqTrackOrder"};

constexpr std::array<const char*, FixProject::kGlobalActionCount> kGlobalActionNames = {
    "fixProductionRef", "unMergeClipsAll", "removeMediaHistory"};

} // namespace

namespace PrProjActionNames {

// `at` throws std::out_of_range for a kind outside the table, such as noActionKind with its value
// 11.
qvUtf8String actionName(PRPROJ_ACTION_ID kind) {
    return kActionNames.at(static_cast<size_t>(kind));
}

// The written "unMergeClip" is not in the table, so findKind does not accept it back.
qvUtf8String resultName(PRPROJ_ACTION_ID kind) {
    return kind == unMergeClips ? qvUtf8String("unMergeClip") : actionName(kind);
}

bool findKind(const qvUtf8String& name, PRPROJ_ACTION_ID& kind) {
    for (size_t i = 0; i < kActionNames.size(); ++i) {
        if (name == kActionNames[i]) {
            kind = static_cast<PRPROJ_ACTION_ID>(i);
            return true;
        }
    }
    return false;
}

qvUtf8String globalActionName(size_t index) {
    return kGlobalActionNames.at(index);
}

bool findGlobalAction(const qvUtf8String& name, size_t& index) {
    for (size_t i = 0; i < kGlobalActionNames.size(); ++i) {
        if (name == kGlobalActionNames[i]) {
            index = i;
            return true;
        }
    }
    return false;
}

} // namespace PrProjActionNames
