/*
 * Sets up and queries the state that planners, processors and the result writer share. The
 * constructor gives the per-kind tables their full size, so a kind can be used directly as an
 * index. Groups are made on demand, and lookups do not insert anything.
 */
#include "PrProjXML/Fix/FixProject.h"

#include "PrProjXML/Fix/ReplaceAction.h"

FixProject::FixProject()
    : idToAction(kPrProjActionKindCount), tagToAction(kPrProjActionKindCount),
      actionKindPresent(kPrProjActionKindCount, false), globalActions(std::make_shared<PrProjActionList>()),
      globalActionRequested(kGlobalActionCount, false) {
    // Separate records, so that one global action's success flag does not show up in another's.
    for (size_t i = 0; i < kGlobalActionCount; ++i)
        globalActions->push_back(std::make_shared<PrProjAction>());
}

std::shared_ptr<PrProjActionGroup> FixProject::getOrCreateAction(const qvUtf8String& groupKey) {
    // A new key yields a null entry, filled through this reference; a known key returns the stored
    // group, so callers add to the same lists.
    std::shared_ptr<PrProjActionGroup>& group = groupKeyToActions[groupKey];
    if (!group) {
        group = std::make_shared<PrProjActionGroup>();
        for (size_t kind = 0; kind < kPrProjActionKindCount; ++kind)
            group->push_back(std::make_shared<PrProjActionList>());
    }
    return group;
}

std::shared_ptr<PrProjAction> FixProject::findAction(PRPROJ_ACTION_ID kind, const qvUtf8String& id) const {
    const auto& actions = idToAction.at(kind);
    const auto found = actions.find(id);
    return found == actions.end() ? nullptr : found->second;
}

bool FixProject::isAnyKindPresent(std::initializer_list<PRPROJ_ACTION_ID> kinds) const {
    for (const PRPROJ_ACTION_ID kind : kinds) {
        if (actionKindPresent.at(kind))
            return true;
    }
    return false;
}

bool FixProject::isRequested(size_t globalAction) const {
    return globalActionRequested.at(globalAction);
}

bool FixProject::isUnMerging() const {
    return isAnyKindPresent({unMergeClips}) || isRequested(kUnMergeClipsAll);
}

qvUtf8String FixProject::getBindingKey(const PrProjAction& action) {
    if (action.itemType != itemType_noProjectItem)
        return action.itemID;
    // Without a project item, kinds other than replaceMediaPath get an empty key and stay unbound.
    if (action.id != replaceMediaPath)
        return qvUtf8String();
    return static_cast<const ReplaceAction&>(action).inputFile;
}
