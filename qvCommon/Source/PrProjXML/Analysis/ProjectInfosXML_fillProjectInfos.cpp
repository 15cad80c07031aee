/*
 * Converts the parsed project records, which refer to each other by weak references and ids, into
 * the analysed model of media, bins, project items and sequences. One builder object runs a fixed
 * chain of phases, and each phase leaves something for a later one: processed media paths that
 * clips are matched by, bin positions that bins and items claim, and id maps that the sequence
 * step receives. Inconsistencies the analysis can live with are logged and put in the returned
 * result, while a bin or item without a place in the tree, among others, ends the run with an
 * exception.
 */
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "FileSystem/qvFileSystem.h"
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Analysis/prprojXMLSequenceStep.h"
#include "PrProjXML/Analysis/pushBackUniqueWeakPtr.h"
#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/AudioStreamXMLInfos.h"
#include "PrProjXML/XML_Parsing/BinProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FileProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/VideoStreamXMLInfos.h"
#include "Utils/qvLogging.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

using prprojXMLAnalysis::analysisLog;
using prprojXMLAnalysis::validRef;

namespace {

// Still-image extensions, compared by bytes: "JPG" is not among them.
const std::vector<qvUtf8String> imageSequenceExt = {"psd", "prtl", "gif", "bmp", "rle",  "cr2",
                                                    "dng", "nef",  "orf", "jpg", "jpeg", "png",
                                                    "tif", "tiff", "dpx", "ari"};

// The builder's lines keep the function name the log readers know.
constexpr QvLogSite kLog = analysisLog("fillProjectInfos");

// The cast has no runtime check, so T must be the record type that the index map being walked
// really holds.
template <typename T>
std::shared_ptr<T> asRecord(const std::shared_ptr<TagXMLInfos>& record) {
    return std::static_pointer_cast<T>(record);
}

// A pair of -1 means the source has no bounds, and the item then keeps what an earlier clip may
// have set. One real bound is enough to make a subclip: (-1, 500) is stored as start -1 and end
// 500, so readers must still expect -1 on one side.
void setSubclipBounds(ProjectItemInfos& item, int64_t startBoundary, int64_t endBoundary, bool hard) {
    if (startBoundary == -1 && endBoundary == -1)
        return;
    item.isSubclip = true;
    item.subclipStartOffset = startBoundary;
    item.subclipEndOffset = endBoundary;
    item.subclipHasHardBounds = hard;
}

// Turns the parsed index into the analysed project, phase by phase.
class AnalysisBuilder {
public:
    AnalysisBuilder(ProjectInfosXML& index, ProjectInfos& infos) : m_index(index), m_infos(infos) {}

    // The order matters. Media come before clip items, which look them up by processed path; bins
    // are built before anything is placed, because their child lists create the positions;
    // sequences need the id maps filled by the item phases. The link pass looks up finished track
    // items in the model, so it goes last.
    QvResult run() {
        collectMulticamSequences();
        buildMedia();
        buildBins();
        placeBins();
        buildClipProjectItems();
        buildFileProjectItems();
        buildSequences();
        m_index.addFilteredLinksToTrackItems(m_infos);
        return m_result;
    }

private:
    // ---- Multicam sequences ----

    void collectMulticamSequences() {
        for (const auto& [id, record] : m_index.masterClipsInfos) {
            const auto masterClip = asRecord<MasterClipXMLInfos>(record);
            // An uninitialised record is reported but still processed, as in the media and bin
            // phases.
            if (!masterClip->initialised)
                kLog.log(QV_LOG_ERR, "Master Clip Not Init : ", id);
            const std::shared_ptr<SequenceXMLInfos> sequence = firstShownSequence(*masterClip);
            // Just the first sequence reached through the master clip is recorded, and the set
            // removes duplicates when several master clips lead to the same one.
            if (sequence && masterClip->MulticamEnabled)
                m_multicamSequenceIds.insert(sequence->id);
        }
    }

    // Follows clip, sequence source and sequence in turn. A clip whose chain breaks at any step is
    // passed over and the next one tried, so null means that no clip of the master clip leads to a
    // sequence.
    std::shared_ptr<SequenceXMLInfos> firstShownSequence(const MasterClipXMLInfos& masterClip) const {
        for (const std::weak_ptr<ClipXMLInfos>& clipRef : masterClip.clips) {
            const auto clip = validRef(m_index, clipRef, true);
            const auto source = clip ? validRef(m_index, clip->sequenceSource, false) : nullptr;
            if (const auto sequence = source ? validRef(m_index, source->sequence, false) : nullptr)
                return sequence;
        }
        return nullptr;
    }

    // ---- Media ----

    void buildMedia() {
        for (const auto& [id, record] : m_index.mediasInfos)
            buildMedium(*asRecord<MediaXMLInfos>(record));
    }

    // Media are keyed by processed path, not by record id. Several records with one path therefore
    // feed the same MediaInfos, and the code below has to merge values instead of simply assigning
    // them.
    void buildMedium(MediaXMLInfos& media) {
        if (!media.initialised)
            kLog.log(QV_LOG_ERR, "Media Not Init : ", media.id);
        // Such an entry without audio or video has no stream to describe, so it gets no
        // MediaInfos.
        if (media.filePath == "Auto Generated Transcription" &&
            !validRef(m_index, media.audioStream, false) && !validRef(m_index, media.videoStream, false))
            return;
        // Processing rewrites the path in place, so the original text is kept to decide below
        // whether an emptied path deserves a warning.
        const qvUtf8String pathAsRead = media.filePath;
        // The rewritten path stays in the index record. readSourceMedia and addProxy later use
        // that same field as their key, so skipping this step would make their lookups miss.
        prprojXMLTools::processMediaPath(media.filePath, true);
        prprojXMLTools::processMediaPath(media.actualMediaFilePath, true);
        if (media.filePath.Size() == 0) {
            // A path that was a plain integer is dropped silently, and so is other text without
            // "Offline File"; the warning is kept for offline media whose path was lost.
            if (!pathAsRead.IsInt() && pathAsRead.Includes("Offline File"))
                kLog.log(QV_LOG_WARN, "Found Media with empty Path after processing ! Media ID : ", media.id,
                         " - Actual MediaPath is : ", media.actualMediaFilePath);
            return;
        }
        const std::shared_ptr<MediaInfos> infos = m_infos.getOrCreateMediaInfos(media.filePath);
        infos->mediaPath = media.filePath;
        // The flag sticks: once one record of this path is a proxy, a later record that is not
        // cannot clear it.
        infos->isProxy = infos->isProxy || media.isProxy;
        // Audio goes first so that a file with both streams ends up typed as "video".
        if (const auto audio = validRef(m_index, media.audioStream, false))
            addAudioStream(*infos, *audio);
        if (const auto video = validRef(m_index, media.videoStream, false))
            addVideoStream(*infos, *video);
    }

    static void addAudioStream(MediaInfos& infos, AudioStreamXMLInfos& audio) {
        // An earlier record with the same path may already have added a video stream, and its type
        // must survive this audio stream.
        if (infos.mediaType != "video")
            infos.mediaType = "audio";
        infos.sampleRateTicks = audio.frameRate;
        // The longest duration wins across records and streams. With 800 stored, a stream of 500
        // changes nothing and one of 900 replaces it.
        if (audio.duration > infos.durationFileTicks)
            infos.durationFileTicks = audio.duration;
        infos.hasAudio = true;
        prprojXMLTools::processMediaPath(audio.conformedAudioPath, true);
        if (audio.conformedAudioPath.Size() != 0 && audio.conformedAudioPath != audio.peakFilePath)
            infos.conformAudioPath = audio.conformedAudioPath;
        prprojXMLTools::processMediaPath(audio.peakFilePath, true);
        if (audio.peakFilePath.Size() != 0)
            infos.audioPeakPath = audio.peakFilePath;
    }

    // More than one frame long with a still-image extension: numbered stills Premiere did not flag.
    static bool looksLikeImageSequence(const VideoStreamXMLInfos& video, const qvUtf8String& extension) {
        // The frame rate is held as the length of one frame in ticks. With 10 ticks per frame, a
        // duration of 10 is a single frame and fails the strict comparison, while 20 is two frames
        // and passes.
        return video.duration > video.frameRate && std::find(imageSequenceExt.begin(), imageSequenceExt.end(),
                                                             extension) != imageSequenceExt.end();
    }

    // Merges one video stream into media that earlier records with the same path may have filled.
    // The order of the steps matters: the conflict check needs the old timebase, and the sequence
    // flag is updated after both tests that read its old value.
    static void addVideoStream(MediaInfos& infos, const VideoStreamXMLInfos& video) {
        const qvUtf8String extension = qvFileSystem::getFilepathExtension(infos.mediaPath);
        infos.mediaType = "video";
        // One MediaInfos has room for one timebase, so the same numbered stills cannot be held at
        // two rates. If the first import stored 10 ticks per frame, a second one with 12 throws,
        // while another with 10 passes.
        if (infos.isImageSequence && !video.isStill &&
            (video.isNumberedStills || looksLikeImageSequence(video, extension)) &&
            video.frameRate != infos.timebaseFileTicks) {
            const qvUtf8String message =
                "An Image Sequence was imported Two Times with Two Different Frame Rate "
                "Settings ! This is not currently supported by Dunmarrow. " +
                infos.mediaPath;
            analysisLog().log(QV_LOG_ERR, message);
            throw std::runtime_error(message.Str());
        }
        // A single picture of a numbered series can also be imported as a still under the same
        // path. It must not replace the timebase of the series; in the opposite order, the series
        // arriving second does replace the still's timebase.
        if (!(video.isStill && infos.isImageSequence)) {
            infos.timebaseFileTicks = video.frameRate;
            // A still's duration is left out, so it never stretches the duration of the file.
            if (!video.isStill && video.duration > infos.durationFileTicks)
                infos.durationFileTicks = video.duration;
        }
        // Both flags can be true on one MediaInfos, when a path was imported as a still and as a
        // sequence.
        infos.isStillImage = infos.isStillImage || video.isStill;
        if (!video.isStill && !infos.isImageSequence)
            infos.isImageSequence = video.isNumberedStills || looksLikeImageSequence(video, extension);
        infos.hasVideo = true;
    }

    // ---- Bins ----

    void buildBins() {
        for (const auto& [id, record] : m_index.binProjectItemsInfos)
            buildBin(*asRecord<BinProjectItemXMLInfos>(record));
    }

    // Creates the bin and one position per child. The children themselves are not resolved here,
    // since their own records may not have been visited yet.
    void buildBin(BinProjectItemXMLInfos& bin) {
        if (!bin.initialised)
            kLog.log(QV_LOG_ERR, "Bin Not Init : ", bin.id);
        const std::shared_ptr<BinInfos> infos = m_infos.getOrCreateBinInfos(bin.id);
        infos->nodeId = bin.prProID;
        infos->objectId = bin.id;
        infos->isRootBin = bin.isRoot;
        infos->isSmartBin = bin.isSmartBin;
        prprojXMLTools::decodeHTML(bin.name);
        infos->name = bin.name;
        // The contents of a smart bin create no positions, so an item listed there must get its
        // place from an ordinary bin.
        if (bin.isSmartBin)
            return;
        // The child indices should run from 0 to size - 1 without gaps. With indices 0, 1 and 3
        // the size is 3, so index 2 is reported and the child at 3 gets no position from this bin.
        for (size_t index = 0; index < bin.items.size(); ++index) {
            const auto child = bin.items.find(static_cast<int>(index));
            if (child == bin.items.end())
                reportIrregularIndices(*infos, bin);
            else
                addChildPosition(infos, static_cast<int16_t>(index), child->second);
        }
    }

    // The position is shared by the parent's child list and the lookup map, so filling it in later
    // through the map also completes the bin's list. If two bins name the same child, the map
    // keeps the position made last.
    void addChildPosition(const std::shared_ptr<BinInfos>& bin, int16_t index, const qvUtf8String& childId) {
        auto position = std::make_shared<BinRelativeInfos>();
        position->index = index;
        position->parentBin = bin;
        m_itemToBinPosition[childId] = position;
        bin->children.push_back(position);
    }

    void reportIrregularIndices(const BinInfos& infos, const BinProjectItemXMLInfos& bin) {
        // The guard saves walking the items when errors are not logged; the result is marked as
        // failed either way, and the analysis goes on.
        if (g_logger.isLoggingActivated(QV_LOG_ERR)) {
            kLog.log(QV_LOG_ERR, "Indices in Bin are not regular !! Name : ", infos.name, " - indices : ");
            for (const auto& [index, childId] : bin.items)
                kLog.log(QV_LOG_ERR, "  - ", index, " - ", childId.Str());
        }
        m_result.setError("Indices in Bin are not regular !!");
    }

    std::shared_ptr<BinRelativeInfos> positionOf(const qvUtf8String& childId) const {
        const auto found = m_itemToBinPosition.find(childId);
        return found == m_itemToBinPosition.end() ? nullptr : found->second;
    }

    // Runs over the finished set of bins, because a child bin can come before its parent in the
    // index. Each bin claims the position its parent made for it, linking both directions. The
    // root bin is allowed to have none; for any other bin the tree is broken and the run stops.
    void placeBins() {
        for (const auto& [id, bin] : m_infos.idToBinInfos) {
            if (const std::shared_ptr<BinRelativeInfos> position = positionOf(bin->objectId)) {
                position->isBin = true;
                position->childBin = bin;
                bin->binPosition = position;
            } else if (!bin->isRootBin) {
                const qvUtf8String message =
                    "binInfos : Child to Parent : Impossible to find parent Bin for bin : " + bin->objectId;
                kLog.log(QV_LOG_ERR, message, " - Name : ", bin->name);
                throw std::runtime_error(message.Str());
            }
        }
    }

    // False when the item lies in no bin.
    bool placeProjectItem(const std::shared_ptr<ProjectItemInfos>& item, const qvUtf8String& objectUID) {
        const std::shared_ptr<BinRelativeInfos> position = positionOf(objectUID);
        if (!position)
            return false;
        // Completes the entry already sitting in the parent's child list, so the order of items in
        // the bin stays the one that buildBin gave it.
        position->isBin = false;
        position->childProjectItem = item;
        item->binPosition = position;
        return true;
    }

    // ---- Clip project items ----

    void buildClipProjectItems() {
        for (const auto& [id, record] : m_index.clipProjectItemsInfos)
            buildClipProjectItem(*asRecord<ClipProjectItemXMLInfos>(record));
    }

    // Fills the item from its own record first, so that styles, presets and items with an
    // unresolved master clip still have a name and a place in the tree. The master clip, when
    // there is one, then adds links, media, sequence and effects.
    void buildClipProjectItem(const ClipProjectItemXMLInfos& clipItem) {
        const std::shared_ptr<ProjectItemInfos> item =
            m_infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(clipItem));
        item->objectId = clipItem.id;
        item->name = clipItem.name;
        item->nodeId = clipItem.prProID;
        item->isReferenceClip = clipItem.beProjectReferenceClip;
        item->label = clipItem.columnPropertyTextLabel;
        item->isParentStyle = clipItem.isStyle;
        item->isPreset = clipItem.isPreset;
        placeClipProjectItem(item, clipItem);
        const std::shared_ptr<MasterClipXMLInfos> masterClip = validRef(m_index, clipItem.masterClip, false);
        if (!masterClip) {
            // Styles and presets may come without a master clip. For other items the reference is
            // checked once more, with its result unused, and the item stays as filled so far.
            if (!clipItem.isStyle && !clipItem.isPreset)
                m_index.isRefValid(clipItem.masterClip, true);
            return;
        }
        linkItemsOfMasterClip(item, clipItem, *masterClip);
        item->isMulticamClip = masterClip->MulticamEnabled;
        prprojXMLTools::decodeHTML(masterClip->Name);
        // The master clip's decoded name replaces the one taken from the project item record.
        item->name = masterClip->Name;
        // All clips write into the same item. Markers and media add up, while plain values such as
        // the merged-clip flag end as the last clip that sets them left them.
        for (const std::weak_ptr<ClipXMLInfos>& clipRef : masterClip->clips)
            if (const auto clip = validRef(m_index, clipRef, true))
                readClip(item, clipItem, *clip);
        addMasterClipEffects(*item, clipItem, *masterClip);
    }

    void placeClipProjectItem(const std::shared_ptr<ProjectItemInfos>& item,
                              const ClipProjectItemXMLInfos& clipItem) {
        if (placeProjectItem(item, clipItem.id))
            return;
        // A style outside the bins is tolerated and simply has no position; any other item without
        // a parent bin throws.
        if (clipItem.isStyle) {
            kLog.log(QV_LOG_WARN,
                     "Special Unknown Case : Style Project Item without Associated Bin in PrProj ..");
            return;
        }
        kLog.log(QV_LOG_ERR, "binInfos : Child to Parent : Impossible to find parent Bin for project item : ",
                 item->nodeId, " - ", clipItem.id, " - Name : ", item->name);
        throw std::runtime_error(
            "binInfos : Child to Parent : Impossible to find parent Bin for project Item : " +
            clipItem.id.Str());
    }

    // Every item showing one master clip ends up linked to every other one.
    void linkItemsOfMasterClip(const std::shared_ptr<ProjectItemInfos>& item,
                               const ClipProjectItemXMLInfos& clipItem,
                               const MasterClipXMLInfos& masterClip) {
        // The first item to show a master clip becomes the anchor for the later ones. With items
        // A, B and C, A is just registered; B then links with A both ways; C takes A, copies B
        // from A's list, adds itself to B, and finally adds itself to A.
        const auto first = m_masterClipToProjectItem.find(masterClip.id);
        if (first == m_masterClipToProjectItem.end()) {
            m_masterClipToProjectItem[masterClip.id] = clipItem.id;
            return;
        }
        const std::shared_ptr<ProjectItemInfos> firstItem = projectItemOfClipItem(first->second);
        pushBackUniqueWeakPtr(item->linkedProjectItems, std::weak_ptr<ProjectItemInfos>(firstItem));
        // Iterating over a copy keeps the loop valid even when a push lands in the anchor's own
        // list, as happens if item and firstItem are the same object.
        const std::vector<std::weak_ptr<ProjectItemInfos>> alreadyLinked = firstItem->linkedProjectItems;
        for (const std::weak_ptr<ProjectItemInfos>& linked : alreadyLinked) {
            pushBackUniqueWeakPtr(item->linkedProjectItems, linked);
            if (const std::shared_ptr<ProjectItemInfos> other = linked.lock())
                pushBackUniqueWeakPtr(other->linkedProjectItems, std::weak_ptr<ProjectItemInfos>(item));
        }
        pushBackUniqueWeakPtr(firstItem->linkedProjectItems, std::weak_ptr<ProjectItemInfos>(item));
    }

    // The map stores clip item ids while the model uses keys derived from them, so the id is
    // translated before the lookup. The key has to equal the one used when the item was built, or
    // another item would be returned.
    std::shared_ptr<ProjectItemInfos> projectItemOfClipItem(const qvUtf8String& objectUID) {
        return m_infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::clipProjectItemKey(m_index, objectUID));
    }

    // The two kinds of source are tested independently, and a clip with neither still contributes
    // its markers.
    void readClip(const std::shared_ptr<ProjectItemInfos>& item, const ClipProjectItemXMLInfos& clipItem,
                  const ClipXMLInfos& clip) {
        if (const auto source = validRef(m_index, clip.sequenceSource, false))
            readSequenceSource(item, clipItem, *source);
        if (const auto source = validRef(m_index, clip.mediaSource, false))
            readMediaSource(item, clip, *source);
        const std::shared_ptr<MarkersXMLInfos> markers = validRef(m_index, clip.markers, false);
        if (markers && !markers->markers.empty())
            item->hasMarkers = true;
    }

    // Links item and sequence both ways. An ordinary sequence stops there; a merged clip is shown
    // like a piece of footage, so it also takes bounds and a proxy from the source.
    void readSequenceSource(const std::shared_ptr<ProjectItemInfos>& item,
                            const ClipProjectItemXMLInfos& clipItem, const SequenceSourceXMLInfos& source) {
        const std::shared_ptr<SequenceXMLInfos> sequence = validRef(m_index, source.sequence, true);
        if (!sequence)
            return;
        item->isMergedClip = sequence->beSequenceIsMergedClip;
        const std::shared_ptr<SequenceInfos> infos = m_infos.getOrCreateSequenceInfos(sequence->id);
        item->sequence = infos;
        infos->projectItem = item;
        infos->originalDuration = source.originalDuration;
        if (!sequence->beSequenceIsMergedClip)
            return;
        setSubclipBounds(*item, source.startBoundary, source.endBoundary, source.boundariesAreHard);
        addProxy(item, source.proxyMedia);
        // Remembers which clip item shows this merged clip; the sequence step receives the map
        // later.
        m_mapSequenceIDtoProjectItemID[sequence->id] = clipItem.id;
    }

    void readMediaSource(const std::shared_ptr<ProjectItemInfos>& item, const ClipXMLInfos& clip,
                         const MediaSourceXMLInfos& source) {
        setSubclipBounds(*item, source.startBoundary, source.endBoundary, source.boundariesAreHard);
        if (const auto media = validRef(m_index, source.media, true))
            readSourceMedia(item, clip, source, *media);
        addProxy(item, source.proxyMedia);
    }

    // Relies on buildMedia having run: media.filePath is the processed path by now and matches the
    // key under which the MediaInfos was stored.
    void readSourceMedia(const std::shared_ptr<ProjectItemInfos>& item, const ClipXMLInfos& clip,
                         const MediaSourceXMLInfos& source, const MediaXMLInfos& media) {
        if (clip.kind == 1 || clip.kind == 2)
            item->isOfflineClip = media.offlineReason.Size() != 0;
        const auto found = m_infos.filePathToMediaInfos.find(media.filePath);
        if (found != m_infos.filePathToMediaInfos.end()) {
            pushBackUniqueWeakPtr(found->second->projectItems, std::weak_ptr<ProjectItemInfos>(item));
            pushBackUniqueWeakPtr(item->medias, std::weak_ptr<MediaInfos>(found->second));
            if (clip.kind == 5)
                found->second->isOtherData = true;
        } else if (!source.isData && media.filePath.Size() != 0) {
            const qvUtf8String message = "Media Should be found in XMLInfos List ! For : " + media.filePath;
            kLog.log(QV_LOG_WARN, message);
            throw std::runtime_error(message.Str());
        }
        // Read from the stream record itself, so interpretation and still flags are set even when
        // no MediaInfos was found.
        if (const auto video = validRef(m_index, media.videoStream, false)) {
            item->isInterpretedFootage = video->isFrameRateOverridden;
            item->footageInterpretationFrameRateTicks = video->overiddenFrameRate;
            item->isStillImage = video->isStill;
        }
    }

    void addProxy(const std::shared_ptr<ProjectItemInfos>& item,
                  const std::weak_ptr<MediaXMLInfos>& proxyRef) {
        const std::shared_ptr<MediaXMLInfos> proxy = validRef(m_index, proxyRef, false);
        if (!proxy)
            return;
        // The proxy's own record normally created this entry in the media phase, and the shared
        // path leads back to it. The media lists the items that use it as a proxy separately from
        // those that use it as a source.
        const std::shared_ptr<MediaInfos> media = m_infos.getOrCreateMediaInfos(proxy->filePath);
        pushBackUniqueWeakPtr(media->proxyProjectItems, std::weak_ptr<ProjectItemInfos>(item));
        item->proxyMedia = media;
    }

    // ---- Master-clip effects ----

    void addMasterClipEffects(ProjectItemInfos& item, const ClipProjectItemXMLInfos& clipItem,
                              const MasterClipXMLInfos& masterClip) {
        if (const auto chain = validRef(m_index, masterClip.videoComponentChain, false))
            addChainEffects(item, clipItem, *chain, false);
        for (const std::weak_ptr<ComponentChainXMLInfos>& chainRef : masterClip.audioComponentChains)
            if (const auto chain = validRef(m_index, chainRef, true))
                addChainEffects(item, clipItem, *chain, true);
    }

    void addChainEffects(ProjectItemInfos& item, const ClipProjectItemXMLInfos& clipItem,
                         const ComponentChainXMLInfos& chain, bool audio) {
        for (const std::weak_ptr<FilterComponentXMLInfos>& componentRef : chain.components) {
            const auto component = validRef(m_index, componentRef, true);
            if (!component)
                continue;
            EffectInfos effect = effectOf(*component, clipItem, audio);
            // Keyframes on an audio effect stay on that effect; the item's flag tells about video
            // effects alone.
            if (effect.hasKeyFrames && !audio)
                item.hasKeyFrames = true;
            item.effects.push_back(std::move(effect));
        }
    }

    EffectInfos effectOf(const FilterComponentXMLInfos& component, const ClipProjectItemXMLInfos& clipItem,
                         bool audio) {
        EffectInfos effect = prprojXMLAnalysis::effectInfosOf(component);
        effect.hasKeyFrames = hasKeyframedParam(component);
        // Sub-clips are not expected on an effect applied to a project item. The result is marked
        // as failed, but the effect is still returned and added.
        if (!component.subClips.empty()) {
            const char* const prefix = audio ? "ERROR - mediaDeps on Audio Effect which is on Project Item ! "
                                               "Never seen that before ! FilterCompID : "
                                             : "ERROR - mediaDeps on Effect which is on Project Item ! Never "
                                               "seen that before ! FilterCompID : ";
            kLog.log(QV_LOG_ERR, prefix, component.id, " - ProjectItem ObjectRef : ", clipItem.id,
                     " ProjectItem ID : ", clipItem.prProID);
            m_result.setError("mediaDeps on Effect which is on Project Item ! Never seen that before !");
        }
        return effect;
    }

    // Stops at the first parameter with keyframe text; an unresolved parameter counts as having
    // none.
    bool hasKeyframedParam(const FilterComponentXMLInfos& component) const {
        for (const std::weak_ptr<ComponentParamXMLInfos>& paramRef : component.params) {
            const auto param = validRef(m_index, paramRef, true);
            if (param && param->Keyframes.Size() != 0)
                return true;
        }
        return false;
    }

    // ---- File project items ----

    void buildFileProjectItems() {
        for (const auto& [id, record] : m_index.fileProjectItemsInfos)
            buildFileProjectItem(*asRecord<FileProjectItemXMLInfos>(record));
    }

    // A shortcut has no master clip, so its name and path come straight from its own record. There
    // is no exception for a missing bin here: it throws.
    void buildFileProjectItem(FileProjectItemXMLInfos& fileItem) {
        const std::shared_ptr<ProjectItemInfos> item =
            m_infos.getOrCreateProjectItemInfos(prprojXMLAnalysis::projectItemKey(fileItem));
        item->objectId = fileItem.id;
        item->nodeId = fileItem.prProID;
        item->isFileShortcut = true;
        prprojXMLTools::decodeHTML(fileItem.name);
        item->name = fileItem.name;
        if (!placeProjectItem(item, fileItem.id)) {
            const qvUtf8String message =
                "binInfos : Child to Parent : Impossible to find parent Bin for File Project Item : ";
            kLog.log(QV_LOG_ERR, message, item->nodeId, " - ", fileItem.id, " - Name : ", item->name);
            throw std::runtime_error((message + fileItem.id).Str());
        }
        // This path belongs to the file item and was not touched by the media phase, so it is
        // processed here before serving as a key. If a medium already has that path, both share
        // one MediaInfos, which is then marked as a shortcut too.
        prprojXMLTools::processMediaPath(fileItem.fullPath, true);
        if (fileItem.fullPath.Size() == 0)
            return;
        const std::shared_ptr<MediaInfos> media = m_infos.getOrCreateMediaInfos(fileItem.fullPath);
        media->isFileShortcut = true;
        media->mediaPath = fileItem.fullPath;
        pushBackUniqueWeakPtr(media->projectItems, std::weak_ptr<ProjectItemInfos>(item));
        pushBackUniqueWeakPtr(item->medias, std::weak_ptr<MediaInfos>(media));
    }

    // ---- Sequences ----

    // Merged-clip sequences first: the others refer to what their conversion records.
    void buildSequences() {
        SequenceStepContext context{m_index,
                                    m_infos,
                                    m_result,
                                    m_multicamSequenceIds,
                                    m_masterClipToProjectItem,
                                    m_mapSequenceIDtoProjectItemID};
        // Two passes over the same map; the flag comparison puts each sequence in exactly one of
        // them.
        for (const bool mergedClips : {true, false})
            for (const auto& [id, record] : m_index.sequencesInfos) {
                const auto sequence = asRecord<SequenceXMLInfos>(record);
                if (sequence->beSequenceIsMergedClip == mergedClips)
                    fillSequenceInfos(context, id, sequence.get());
            }
    }

    // Not const, because names and paths in the records are decoded in place, and later phases
    // read the rewritten values.
    ProjectInfosXML& m_index;
    ProjectInfos& m_infos;
    // Collects errors that do not stop the run; those that do leave as exceptions, and then this
    // result is lost.
    QvResult m_result;
    std::unordered_set<qvUtf8String> m_multicamSequenceIds;
    // Child object id to the position its parent bin made; bins and project items share this one
    // map.
    std::map<qvUtf8String, std::shared_ptr<BinRelativeInfos>> m_itemToBinPosition;
    // Master clip id to the id of the first clip project item that showed it.
    std::map<qvUtf8String, qvUtf8String> m_masterClipToProjectItem;
    std::map<qvUtf8String, qvUtf8String> m_mapSequenceIDtoProjectItemID;
};

} // namespace

// A new builder per call, so the lookup maps last for one analysis. If it throws, infos keeps
// whatever the earlier steps had stored.
QvResult ProjectInfosXML::fillProjectInfos(ProjectInfos& infos) {
    return AnalysisBuilder(*this, infos).run();
}
