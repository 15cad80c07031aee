/*
 * Lookups shared by the analysis build. The walk over audio clips goes from sequence to groups,
 * tracks and clip items, and tests each weak reference through validRef before following it, so
 * one rejected reference costs only its own branch.
 */
#include "PrProjXML/prprojXMLAnalysisRefs.h"

#include "PrProjXML/XML_Parsing/TrackGroupXMLInfos.h"
#include "PrProjXML/XML_Parsing/TrackXMLInfos.h"

namespace prprojXMLAnalysis {

namespace {
// Compared with the type stored in a group record, whose numbering differs from the reader
// argument, where audio is 1.
constexpr int kAudioTrackGroup = 2;
}

const qvUtf8String& clipProjectItemKey(const ClipProjectItemXMLInfos& item) {
    return item.prProID.Size() == 0 ? item.id : item.prProID;
}

std::shared_ptr<ClipProjectItemXMLInfos> findClipProjectItem(const ProjectInfosXML& index,
                                                             const qvUtf8String& objectUID) {
    const auto found = index.clipProjectItemsInfos.find(objectUID);
    if (found == index.clipProjectItemsInfos.end())
        return nullptr;
    // The cast is unchecked: this map must hold nothing but ClipProjectItemXMLInfos records.
    return std::static_pointer_cast<ClipProjectItemXMLInfos>(found->second);
}

void forEachAudioClipItem(const ProjectInfosXML& index, const SequenceXMLInfos& sequence,
                          const std::function<void(const ClipTrackItemXMLInfos&)>& visit) {
    for (const auto& groupRef : sequence.trackGroups) {
        // The shared pointer keeps the group alive while its tracks are visited.
        const auto group = validRef(index, groupRef, true);
        if (!group || group->type != kAudioTrackGroup)
            continue;
        for (const auto& trackEntry : group->tracks) {
            const auto track = validRef(index, trackEntry.second, true);
            if (!track)
                continue;
            for (const auto& clipEntry : track->clipItems)
                if (const auto clipItem = validRef(index, clipEntry.second, true))
                    visit(*clipItem);
        }
    }
}

void logAnalysis(QV_LOG_LVL level, const qvUtf8String& message, const char* function) {
    if (g_logger.isLoggingActivated(level))
        g_logger.log(message, level, "prprojXML_ProjectInfosXML", function);
}

} // namespace prprojXMLAnalysis
