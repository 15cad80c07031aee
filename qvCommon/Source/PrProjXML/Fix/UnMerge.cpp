/*
 * Un-merging works in three steps that share the FixProject. The expansion turns the global
 * request into one action per project item that shows a merged-clip sequence. The planning step
 * then follows each item bound in tagToAction to its sequences, components and subclips, and
 * stores under their ids which action edits them and which name they get back. During the rewrite,
 * the tag callbacks look up the action by element id, drop the merged-clip lines and put the names
 * back. Planning therefore has to be finished before the first line is rewritten.
 */
#include "PrProjXML/Fix/UnMerge.h"

#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Fix/UnMergeAction.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "Utils/qvLogging.h"

#include <memory>
#include <unordered_set>
#include <utility>

namespace {

constexpr const char* kIndividualActionsGroup = "individualActions";
// Counter of a sequence element once its merged-clip lines are being dropped.
constexpr int kSequenceUnMerged = 2;

using prprojXMLAnalysis::validRef;

// The merged-clip sequence a clip shows, or null.
std::shared_ptr<SequenceXMLInfos> mergedSequenceOf(const ProjectInfosXML& project,
                                                   const std::weak_ptr<ClipXMLInfos>& clipRef) {
    const auto clip = validRef(project, clipRef, true);
    if (!clip)
        return nullptr;
    // Clips that show media never get their sequence-source record read: not an error.
    const auto source = validRef(project, clip->sequenceSource, false);
    if (!source)
        return nullptr;
    const auto sequence = validRef(project, source->sequence, true);
    // A sequence without the merged-clip flag gives null, so a clip that shows an ordinary
    // sequence is left alone.
    return sequence && sequence->beSequenceIsMergedClip ? sequence : nullptr;
}

bool isMergedClipItem(const ProjectInfosXML& project, const std::shared_ptr<TagXMLInfos>& record) {
    if (!project.isRefValid(record, true))
        return false;
    // The cast is unchecked and relies on the record coming from the clip project item map, which
    // holds that class alone.
    const auto masterClip =
        validRef(project, static_cast<const ClipProjectItemXMLInfos&>(*record).masterClip, true);
    if (!masterClip)
        return false;
    for (const auto& clipRef : masterClip->clips)
        if (mergedSequenceOf(project, clipRef))
            return true;
    return false;
}

void addIndividualAction(FixProject& fix, const qvUtf8String& itemUid) {
    auto action = std::make_shared<UnMergeAction>();
    action->id = unMergeClips;
    action->itemType = itemType_projectItem;
    action->itemID = itemUid;
    // The same key is stored in the action and selects the group that holds it, so the two must
    // stay equal.
    action->groupKey = kIndividualActionsGroup;
    fix.getOrCreateAction(kIndividualActionsGroup)->at(unMergeClips)->push_back(action);
    // The planners for this kind were picked before this point; the flag is for code that asks
    // about the kind later.
    fix.actionKindPresent.at(unMergeClips) = true;
}

// Binds the elements of one merged clip to its action and records the names they get back.
class MergedClipPlanner {
public:
    MergedClipPlanner(const ProjectInfosXML& project, FixProject& fix, std::shared_ptr<UnMergeAction> action)
        : m_project(project), m_fix(fix), m_action(std::move(action)) {}

    void planSequence(const SequenceXMLInfos& sequence, const MasterClipXMLInfos& masterClip) {
        // Lives for one sequence only, so a component shared by two sequences is walked once for
        // each.
        std::unordered_set<const MasterClipXMLInfos*> walkedComponents;
        bind(sequence.id);
        bind(masterClip.id);
        // The name may be empty; restoreNameLine then keeps the name already in the XML.
        m_action->originalTrackItemName[masterClip.id] = masterClip.ComponentMasterClipOriginalName;
        prprojXMLAnalysis::forEachClipItem(m_project, sequence, true, [&](const ClipTrackItemXMLInfos& item) {
            planTrackItem(item, walkedComponents);
        });
    }

private:
    // There is one action per element id, so when two merged clips share a component the one
    // planned last takes it over.
    void bind(const qvUtf8String& elementId) { m_fix.idToAction[unMergeClips][elementId] = m_action; }

    void restore(const qvUtf8String& elementId, const qvUtf8String& name) {
        bind(elementId);
        m_action->originalTrackItemName[elementId] = name;
    }

    void planTrackItem(const ClipTrackItemXMLInfos& item,
                       std::unordered_set<const MasterClipXMLInfos*>& walkedComponents) {
        // The component is reached through the track item's subclip; when either link does not
        // resolve, the item adds no binding and its names stay as they are.
        const auto subClip = validRef(m_project, item.subClip, true);
        const auto component = subClip ? validRef(m_project, subClip->masterClip, true) : nullptr;
        if (!component)
            return;
        const qvUtf8String& name = component->ComponentMasterClipOriginalName;
        restore(subClip->id, name);
        restore(component->id, name);
        // A component used by many track items gives the same names each time: walk its subclips once.
        if (walkedComponents.insert(component.get()).second)
            planComponentSubClips(*component);
    }

    void planComponentSubClips(const MasterClipXMLInfos& component) {
        // Covers the component's whole subclip list, including subclips that no track item of this
        // sequence uses.
        for (const auto& subClipRef : component.subClips)
            if (const auto subClip = validRef(m_project, subClipRef, true))
                restore(subClip->id, component.ComponentMasterClipOriginalName);
    }

    const ProjectInfosXML& m_project;
    FixProject& m_fix;
    std::shared_ptr<UnMergeAction> m_action;
};

void planItem(const ProjectInfosXML& project, FixProject& fix, const ClipProjectItemXMLInfos& item,
              const std::shared_ptr<UnMergeAction>& action) {
    // An item without a valid master clip or merged sequence binds nothing, so its action changes
    // no line and its success is not set here.
    const auto masterClip = validRef(project, item.masterClip, true);
    if (!masterClip)
        return;
    // One planner serves the whole item, so several merged sequences under the same master clip
    // add to the same action.
    MergedClipPlanner planner(project, fix, action);
    for (const auto& clipRef : masterClip->clips)
        if (const auto sequence = mergedSequenceOf(project, clipRef))
            planner.planSequence(*sequence, *masterClip);
}

bool isMergedClipMarkLine(const qvUtf8String& line) {
    // The flag is matched together with its value, so a line that says false is kept; the other
    // two match on the opening tag, whatever value follows.
    return line.Includes("<BE.Sequence.IsMergedClip>true</BE.Sequence.IsMergedClip>") ||
           line.Includes("<MZ.MergedClip.AudioTimecodeBaseTrackNumber>") || line.Includes("<MZ.ZeroPoint>");
}

// False when the line holds no name. Only the Name value is replaced: a short name could also occur
// inside the markup of the line.
bool restoreNameLine(const UnMergeAction& action, const qvUtf8String& elementId, qvUtf8String& line,
                     const char* missingNameMessage) {
    qvUtf8String oldName;
    if (!prprojXMLTools::checkTagSimpleValue(line, "<Name>", "</Name>", oldName))
        return false;
    // A missing entry is logged but still returns true, because the result tells the caller
    // whether this was a name line, not whether the name changed.
    const auto found = action.originalTrackItemName.find(elementId);
    if (found == action.originalTrackItemName.end()) {
        QV_LOG(QV_LOG_ERR, missingNameMessage << elementId.Str());
        return true;
    }
    // With Clip in the line and A001 stored, the Name value becomes A001; an empty stored name
    // leaves the line untouched.
    if (!found->second.Empty())
        prprojXMLTools::ReplaceAll(line, qvUtf8String("<Name>") + oldName + "</Name>",
                                   qvUtf8String("<Name>") + found->second + "</Name>");
    return true;
}

XML_TAG_PROCESSED::Callback unMergeSequenceTag(FixProject& fix) {
    // The callback keeps a reference to the FixProject, which must outlive the processor list.
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int& counter, bool& removeLine) {
        if (isBegin || !isMergedClipMarkLine(line))
            return;
        // The first mark line of a bound sequence looks up the action and sets the counter to 2;
        // later mark lines of that sequence skip the lookup. In an unbound sequence the counter
        // stays as it was and its lines are kept.
        if (counter != kSequenceUnMerged) {
            const auto action = fix.findAction<UnMergeAction>(unMergeClips, id);
            if (!action)
                return;
            // Success is tied to dropping a mark line of the sequence; restoring names does not
            // set it.
            action->success = true;
            counter = kSequenceUnMerged;
        }
        removeLine = true;
    };
}

XML_TAG_PROCESSED::Callback unMergeMasterClipTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id, bool,
                  int&, bool& removeLine) {
        const auto action = fix.findAction<UnMergeAction>(unMergeClips, id);
        if (!action)
            return;
        // A name line needs no further test, so the callback stops here even when no stored name
        // was found.
        if (restoreNameLine(
                *action, id, line,
                "Impossible to Set MasterClip Item Name - originalTrackItemName does not countain "
                "MasterClip ObjectID "))
            return;
        // Applies to the merged clip's own master clip and to its components, as both are bound.
        // Only the line with the reference goes; the chain element it points to is not edited by
        // these processors.
        if (line.Includes("<VideoComponentChain ObjectRef="))
            removeLine = true;
    };
}

XML_TAG_PROCESSED::Callback unMergeSubClipTag(FixProject& fix) {
    return [&fix](std::shared_ptr<ProjectInfosXML>, int, qvUtf8String& line, const qvUtf8String& id,
                  bool isBegin, int&, bool&) {
        if (isBegin)
            return;
        // The result is ignored because a subclip has no other line to change.
        if (const auto action = fix.findAction<UnMergeAction>(unMergeClips, id))
            restoreNameLine(
                *action, id, line,
                "Impossible to Set Subclip Name - originalTrackItemName does not countain subclip "
                "ObjectID ");
    };
}

} // namespace

QvResult UnMerge_fromGlobalToIndividualActions(std::shared_ptr<ProjectInfosXML> project, FixProject& fix) {
    if (!fix.isRequested(FixProject::kUnMergeClipsAll))
        return QvResult::success();
    // isMergedClipItem rejects a null or unread record before its id is used. The map is
    // unordered, so the actions are added in no fixed order.
    for (const auto& [uid, record] : project->clipProjectItemsInfos)
        if (isMergedClipItem(*project, record))
            addIndividualAction(fix, record->id);
    // Set even when the project holds no merged clip: having nothing to expand counts as done.
    fix.globalActions->at(FixProject::kUnMergeClipsAll)->success = true;
    return QvResult::success();
}

QvResult UnMerge_fillActions(std::shared_ptr<ProjectInfosXML> project, FixProject& fix) {
    // Needs tagToAction to be filled already. Both casts are unchecked and rely on this kind being
    // bound only to clip project items and UnMergeAction objects.
    for (const auto& [record, action] : fix.tagToAction.at(unMergeClips))
        planItem(*project, fix, static_cast<const ClipProjectItemXMLInfos&>(*record),
                 std::static_pointer_cast<UnMergeAction>(action));
    return QvResult::success();
}

QvResult UnMerge_addProcessActionsToList(std::shared_ptr<ProjectInfosXML> project, FixProject& fix,
                                         std::vector<XML_TAG_PROCESSED>& list) {
    // The list can be built before planning, since the callbacks look up their action when a line
    // arrives, not when they are created.
    if (!fix.isUnMerging())
        return QvResult::success();
    list.emplace_back(project, 0, "<Sequence ", "</Sequence>", "ObjectUID=\"", "\" ",
                      unMergeSequenceTag(fix));
    list.emplace_back(project, 0, "<MasterClip ", "</MasterClip>", "ObjectUID=\"", "\" ",
                      unMergeMasterClipTag(fix));
    // Subclips are identified by ObjectID, sequences and master clips by ObjectUID; the value read
    // here must equal the record id used as the key in bind.
    list.emplace_back(project, 0, "<SubClip ", "</SubClip>", "ObjectID=\"", "\" ", unMergeSubClipTag(fix));
    return QvResult::success();
}
