/*
 * Runs the final pass over the linked project data: it records which clips use a sequence or
 * project item as a graphic, turns tick counts into rates and durations, marks what the start
 * sequences use, and fills bin paths and the sequence tree. The steps work on the maps held by
 * ProjectInfos and write their results into the objects those maps point to. Graphic references
 * must be recorded before the used state is walked, because the walk reads them to decide whether
 * a nested sequence counts as used whole.
 */
#include "FileSystem/qvFileSystem.h"
#include "FileSystem/qvUtf8Path.h"
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLGraphicRefs.h"
#include "PrProjXML/prprojXMLLogSites.h"

#include <cstdint>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Both forms are needed: at 10594584000 ticks per frame the integer one gives 23, the double one
// about 23.976.
constexpr int64_t kTicksPerSecond = 254016000000;
constexpr double kTicksPerSecondDouble = 254016000000.0;
constexpr int kMaxBinDepth = 10000;

// Registers the clip on what the effect depends on. An expired sequence link is logged and
// skipped, an expired project item link is skipped silently.
void addGraphicRefsOfEffect(const EffectInfos& effect, const std::shared_ptr<TrackItemInfos>& item) {
    for (const std::weak_ptr<SequenceInfos>& dependency : effect.sequenceDeps) {
        const std::shared_ptr<SequenceInfos> sequence = dependency.lock();
        if (!sequence) {
            resultLog("postProcessFunction")
                .log(QV_LOG_ERR, "A nullptr Sequence is set as sequenceDependencies on effect for clip : ",
                     item->objectId);
            continue;
        }
        AddGraphicTrackItemRef_To_AllSeqProjectItem(0, sequence, item);
    }
    for (const std::weak_ptr<ProjectItemInfos>& dependency : effect.projectItemDeps)
        if (const std::shared_ptr<ProjectItemInfos> projectItem = dependency.lock())
            projectItem->addGraphicTrackItemRef(item);
}

// Ticks that are not positive give no rate: dividing by them means nothing.
void deriveRates(MediaInfos& media) {
    // A frame length takes precedence, so durationFile then counts frames: 2540160000000 ticks at
    // 10160640000 per frame give 250 frames at 25 fps.
    if (media.timebaseFileTicks > 0) {
        media.timebaseFile = kTicksPerSecondDouble / static_cast<double>(media.timebaseFileTicks);
        if (media.sampleRateTicks > 0)
            media.sampleRate = kTicksPerSecond / media.sampleRateTicks;
        media.durationFile = media.durationFileTicks / media.timebaseFileTicks;
        media.timebaseFileFps = kTicksPerSecond / media.timebaseFileTicks;
    } else if (media.sampleRateTicks > 0) {
        media.sampleRate = kTicksPerSecond / media.sampleRateTicks;
        // With no frame length, durationFile counts samples instead: 2540160000000 ticks at
        // 5292000 per sample give 480000.
        media.durationFile = media.durationFileTicks / media.sampleRateTicks;
    }
}

void propagateImageSequence(const MediaInfos& media) {
    if (!media.isImageSequence)
        return;
    for (const std::weak_ptr<ProjectItemInfos>& entry : media.projectItems) {
        const std::shared_ptr<ProjectItemInfos> projectItem = entry.lock();
        // A still image keeps its own flag even when its media is an image sequence.
        if (projectItem && !projectItem->isStillImage)
            projectItem->isImageSequence = true;
    }
}

void addChildrenOfTracks(const std::shared_ptr<SequenceInfos>& sequence,
                         const std::map<int, TrackInfos>& tracks) {
    for (const auto& [trackIndex, track] : tracks) {
        for (const auto& [itemIndex, itemRef] : track.trackItems) {
            const std::shared_ptr<TrackItemInfos> item = itemRef.lock();
            const std::shared_ptr<ProjectItemInfos> projectItem =
                item ? item->projectItem_ref.lock() : nullptr;
            const std::shared_ptr<SequenceInfos> shown = projectItem ? projectItem->sequence.lock() : nullptr;
            // A non-null `shown` implies a non-null project item, so the order of these two tests
            // protects the dereference.
            if (!shown || projectItem->isMergedClip)
                continue;
            // Both lists get one entry per track item, so a sequence placed twice is listed twice,
            // and a second run would append everything again.
            sequence->childrenSequence.push_back(shown);
            shown->parentSequences.push_back(sequence);
        }
    }
}

} // namespace

void ProjectInfos::postProcessFunction() {
    addGraphicTrackItemRefs();
    deriveMediaRates();
    addUsedStateFromStartSequences();
    fillBinPaths();
    fillSequenceTree();
}

void ProjectInfos::addGraphicTrackItemRefs() {
    for (const auto& [id, sequence] : idToSequenceInfos)
        for (const auto& [trackIndex, track] : sequence->video)
            for (const auto& [itemIndex, itemRef] : track.trackItems)
                if (const std::shared_ptr<TrackItemInfos> item = itemRef.lock())
                    for (const EffectInfos& effect : item->effects)
                        addGraphicRefsOfEffect(effect, item);
}

void ProjectInfos::deriveMediaRates() {
    for (const auto& [path, media] : filePathToMediaInfos) {
        deriveRates(*media);
        propagateImageSequence(*media);
    }
}

void ProjectInfos::addUsedStateFromStartSequences() {
    // Without a list, every sequence is a start except merged clips, graphic references and
    // remixes; those are reached only through what uses them. The null parent means that no clip
    // limits the walk, so the whole sequence counts.
    if (!options.fromSeqList) {
        for (const auto& [id, sequence] : idToSequenceInfos)
            if (!sequence->isMergedClip && !sequence->isAEgraphicRef && !sequence->isRemixSequence)
                addUsedStateRecursively(0, sequence, nullptr, -1, -1);
        return;
    }
    // Listed sequences are walked as given, with none of the filters above. An unknown id throws,
    // and the marks set for the ids before it stay.
    for (const qvUtf8String& id : options.seqList) {
        const auto found = idToSequenceInfos.find(id);
        if (found == idToSequenceInfos.end())
            throw std::runtime_error("ERROR - Impossible to find sequenceID in idToSequenceInfos : " +
                                     id.Str());
        addUsedStateRecursively(0, found->second, nullptr, -1, -1);
    }
}

void ProjectInfos::fillBinPaths() {
    for (const auto& [key, projectItem] : idToProjectItemInfos) {
        const std::shared_ptr<BinRelativeInfos> position = projectItem->binPosition.lock();
        const std::shared_ptr<BinInfos> parent = position ? position->parentBin.lock() : nullptr;
        // An item without a position or a parent bin keeps the binPath it had.
        if (parent)
            projectItem->binPath = getFullFilteredBinPathRecursively(0, parent);
    }
}

void ProjectInfos::fillSequenceTree() {
    for (const auto& [id, sequence] : idToSequenceInfos) {
        // This filter applies to the showing side; addChildrenOfTracks tests the merged clip flag
        // of the shown side.
        if (sequence->isMergedClip || sequence->isAEgraphicRef)
            continue;
        addChildrenOfTracks(sequence, sequence->video);
        addChildrenOfTracks(sequence, sequence->audio);
    }
}

// Joins the bin names from the outermost down to `bin`, leaving out the root. For an item in B,
// inside A, inside the root, the chain is (0, B), (1, A) and the path is A, separator, B. An item
// directly in the root gets an empty path.
qvUtf8String ProjectInfos::getFullFilteredBinPathRecursively(int depth, std::shared_ptr<BinInfos> bin) {
    // Walked in a loop with the bins met so far: a parent cycle ends at once with the depth error
    // instead of running deep enough to exhaust the stack.
    std::vector<std::pair<int, const BinInfos*>> chain;
    std::unordered_set<const BinInfos*> met;
    for (std::shared_ptr<BinInfos> current = bin; current; ++depth) {
        if (depth > kMaxBinDepth || !met.insert(current.get()).second) {
            resultLog("getFullFilteredBinPathRecursively")
                .log(QV_LOG_ERR,
                     "ERROR - Recursivity Infiity Loop getFullFilteredBinPathRecursively - Bin Object ID : ",
                     current->objectId);
            throw std::runtime_error(
                "Recursivity Infiity Loop getFullFilteredBinPathRecursively - Bin Object ID : " +
                current->objectId.Str());
        }
        if (current->isRootBin)
            break;
        chain.emplace_back(depth, current.get());
        const std::shared_ptr<BinRelativeInfos> position = current->binPosition.lock();
        current = position ? position->parentBin.lock() : nullptr;
        // Leaving here, before the loop raises the depth, keeps a root above the deepest allowed
        // bin from counting against the limit.
        if (current && current->isRootBin)
            break;
    }
    qvUtf8String path;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        path = path + qvFileSystem::sanitizeFileOrFolderNameForWindows(link->second->name);
        // Depth 0 is the bin asked for, which ends the path and so takes no separator.
        if (link->first > 0)
            path = path + qvUtf8String(qvUtf8Path::GetEnvSlashChar());
    }
    return path;
}
