#pragma once

#include "PrProjXML/Fix/PRPROJ_ACTION_ID.h"
#include "PrProjXML/Fix/PrProjAction.h"
#include "PrProjXML/Index/TagXMLInfos.h"
#include "String/qvUtf8String.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

using PrProjActionList = std::vector<std::shared_ptr<PrProjAction>>;
// Exactly ten lists, indexed by PRPROJ_ACTION_ID.
using PrProjActionGroup = std::vector<std::shared_ptr<PrProjActionList>>;

// The whole state of one project rewrite: the actions as read, grouped by their key in the fix-action
// file and by kind, the indexes that bind them to the parsed project and to XML ids, and which kinds
// and global actions occur. The lists own the records; the indexes share them.
class FixProject {
public:
    // Indexes of globalActions and globalActionRequested.
    static constexpr size_t kFixProductionRef = 0;
    static constexpr size_t kUnMergeClipsAll = 1;
    static constexpr size_t kRemoveMediaHistory = 2;
    static constexpr size_t kGlobalActionCount = 3;

    // Per kind: XML object id of an element to edit -> the action deciding the edit.
    std::vector<std::unordered_map<qvUtf8String, std::shared_ptr<PrProjAction>>> idToAction;
    // Per kind: tag record of the parsed project that the action names -> the action.
    std::vector<std::unordered_map<std::shared_ptr<TagXMLInfos>, std::shared_ptr<PrProjAction>>> tagToAction;
    std::unordered_map<qvUtf8String, std::shared_ptr<PrProjActionGroup>> groupKeyToActions;
    std::vector<bool> actionKindPresent;
    std::shared_ptr<PrProjActionList> globalActions;
    std::vector<bool> globalActionRequested;

    FixProject();
    FixProject(const FixProject&) = delete;
    FixProject& operator=(const FixProject&) = delete;

    // The group's ten lists, made empty on the key's first use.
    std::shared_ptr<PrProjActionGroup> getOrCreateAction(const qvUtf8String& groupKey);

    // The action of that kind bound to the XML object id, or null.
    std::shared_ptr<PrProjAction> findAction(PRPROJ_ACTION_ID kind, const qvUtf8String& id) const;
    // The same as the record type of the kind's lists.
    template <typename Action>
    std::shared_ptr<Action> findAction(PRPROJ_ACTION_ID kind, const qvUtf8String& id) const {
        return std::static_pointer_cast<Action>(findAction(kind, id));
    }

    // True when an action of one of the kinds was read or added.
    bool isAnyKindPresent(std::initializer_list<PRPROJ_ACTION_ID> kinds) const;
    // True when the global action of that index was requested.
    bool isRequested(size_t globalAction) const;
    // True when merged clips are to be turned back into plain clips, one by one or all at once.
    bool isUnMerging() const;

    // The text the action is matched by: the normalised input path of a replacement that names no
    // project item, else its itemID. An action whose key is empty must not be bound to anything.
    static qvUtf8String getBindingKey(const PrProjAction& action);
};
