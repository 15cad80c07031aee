/*
 * Links track items that are the same piece of a clip, such as picture and sound cut together. It
 * takes the sequences of the analysed model, reads the persistent groups from their parsed
 * records, and compares the members of each group with one another. The track items must already
 * be registered in the model by object id, since the parsed entries serve only to name them.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipTrackItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/PersistentGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"

#include <memory>
#include <vector>

using prprojXMLAnalysis::validRef;

namespace {

using GroupEntries = std::vector<std::weak_ptr<ClipTrackItemXMLInfos>>;

void logMissing(const char* what, const qvUtf8String& id) {
    prprojXMLAnalysis::analysisLog("addFilteredLinksToTrackItems")
        .log(QV_LOG_WARN, "Could not found ", what,
             " in map objectIDToTrackItemInfos (probably linked item has been "
             "deleted but still in link tag in prproj xml) - ID: ",
             id);
}

// Same place on the timeline, same project item (or none for both), same speed and direction.
bool isSamePieceOfClip(const TrackItemInfos& item, const TrackItemInfos& other) {
    // Two items at 100 to 200 from the same project item match; if one is trimmed to end at 180,
    // the pair is no longer linked. Comparing both address and object id keeps an item from being
    // its own partner.
    return &item != &other && other.start == item.start && other.end == item.end &&
           other.projectItem_ref.lock() == item.projectItem_ref.lock() && other.speed == item.speed &&
           other.isSpeedReversed == item.isSpeedReversed && other.objectId != item.objectId;
}

// Holds references to the index and to the model's track item map, so it must not outlive either.
class LinkFilter {
public:
    LinkFilter(const ProjectInfosXML& index, ProjectInfos& infos)
        : m_index(index), m_items(infos.objectIDToTrackItemInfos) {}

    // Each member is compared with the whole group, so a matching pair is met twice: A gains B on
    // A's turn, and B gains A on its own. A member without a track item is logged and skipped, and
    // the rest go on.
    void addLinksOfGroup(const GroupEntries& entries) const {
        for (const std::weak_ptr<ClipTrackItemXMLInfos>& entryRef : entries) {
            const std::shared_ptr<ClipTrackItemXMLInfos> entry = validRef(m_index, entryRef, false);
            if (!entry)
                continue;
            const std::shared_ptr<TrackItemInfos> item = find(entry->id);
            if (!item) {
                logMissing("track item", entry->id);
                continue;
            }
            addPartners(*item, entry->id, entries);
        }
    }

private:
    std::shared_ptr<TrackItemInfos> find(const qvUtf8String& id) const {
        const auto found = m_items.find(id);
        return found == m_items.end() ? nullptr : found->second;
    }

    void addPartners(TrackItemInfos& item, const qvUtf8String& itemId, const GroupEntries& entries) const {
        for (const std::weak_ptr<ClipTrackItemXMLInfos>& partnerRef : entries) {
            const std::shared_ptr<ClipTrackItemXMLInfos> partnerEntry = validRef(m_index, partnerRef, false);
            if (!partnerEntry)
                continue;
            const std::shared_ptr<TrackItemInfos> partner = find(partnerEntry->id);
            if (!partner) {
                logMissing("linked track item", itemId);
                continue;
            }
            // Being in one group is not enough; members that differ in place, source or speed stay
            // out of the list.
            if (isSamePieceOfClip(item, *partner))
                item.filteredLinkedTrackItems.push_back(partner);
        }
    }

    const ProjectInfosXML& m_index;
    const std::map<qvUtf8String, std::shared_ptr<TrackItemInfos>>& m_items;
};

} // namespace

void ProjectInfosXML::addFilteredLinksToTrackItems(ProjectInfos& projectInfos) {
    const LinkFilter filter(*this, projectInfos);
    for (const auto& [id, sequenceInfos] : projectInfos.idToSequenceInfos) {
        // A lookup with find adds nothing to the index, and a sequence without a parsed record is
        // passed over.
        const auto found = sequencesInfos.find(id);
        if (found == sequencesInfos.end())
            continue;
        const auto sequence = std::static_pointer_cast<SequenceXMLInfos>(found->second);
        for (const auto& groupRef : sequence->persistentGroups)
            if (const auto group = validRef(*this, groupRef, false))
                filter.addLinksOfGroup(group->trackItems);
    }
}
