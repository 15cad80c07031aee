/*
 * Chooses the processors of the second pass from the action kinds and global actions present in
 * the FixProject. The add functions test their own conditions and append rows through addRow,
 * while the un-merge rows come from UnMerge_addProcessActionsToList and may have their callback
 * wrapped afterwards. List order is precedence, so buildFixProcessorList settles which row gets a
 * line that two could claim. No line is edited while the list is built; that work sits in the
 * callbacks.
 */
#include "PrProjXML/Fix/FixProcessorList.h"

#include "PrProjXML/Fix/FixMediaProcessors.h"
#include "PrProjXML/Fix/FixTimeProcessors.h"
#include "PrProjXML/Fix/UnMerge.h"

#include <utility>

namespace {

// Must equal the begin text of the un-merge row letter for letter, trailing space included.
// Otherwise addUnMergeRows wraps nothing, and the row that claims MasterClip lines skips the
// production-reference edit.
const char* const kMasterClipBegin = "<MasterClip ";

// The parts that vary from row to row. The type number separates rows that share a callback
// factory, such as 0 for VideoClip and 1 for AudioClip.
struct FixRow {
    const char* element;
    const char* idAttribute;
    int type;
};

void addRow(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
            const FixRow& row, XML_TAG_PROCESSED::Callback callback) {
    // The space added after the element name closes it, so the VideoClip row does not match a
    // VideoClipTrack line, whose name runs on.
    const qvUtf8String element(row.element);
    list.emplace_back(project, row.type, "<" + element + " ", "</" + element + ">",
                      qvUtf8String(row.idAttribute) + "=\"", "\" ", std::move(callback));
}

// A MasterClip line that the un-merge processor keeps is then offered to the production-reference
// processor: the un-merge row claims every MasterClip element first, and both edits must reach it. The
// un-merge callback never uses the row's counter, so the production-reference callback keeps it.
XML_TAG_PROCESSED::Callback chainedWithProductionRef(XML_TAG_PROCESSED::Callback unMerge,
                                                     XML_TAG_PROCESSED::Callback productionRef) {
    // The closure owns both callbacks and hands them the same references, so the second sees the
    // line as the first left it.
    return [unMerge = std::move(unMerge), productionRef = std::move(productionRef)](
               std::shared_ptr<ProjectInfosXML> project, int type, qvUtf8String& line, const qvUtf8String& id,
               bool isBegin, int& counter, bool& removeLine) {
        unMerge(project, type, line, id, isBegin, counter, removeLine);
        // A removed line goes no further, so it cannot advance the counter that the
        // production-reference callback keeps.
        if (!removeLine)
            productionRef(project, type, line, id, isBegin, counter, removeLine);
    };
}

void addUnMergeRows(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
                    FixProject& fix) {
    // Limits the wrapping below to the rows appended by the next call. If that call appends
    // nothing, the loop does not run.
    const size_t first = list.size();
    UnMerge_addProcessActionsToList(project, fix, list);
    if (!fix.isRequested(FixProject::kFixProductionRef))
        return;
    for (size_t index = first; index < list.size(); ++index) {
        if (list[index].beginTag == kMasterClipBegin)
            list[index].callback = chainedWithProductionRef(list[index].callback, fixMasterClipTag(fix));
    }
}

void addMediaRows(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
                  FixProject& fix) {
    // One Media row serves both path replacement and history removal, because a second row for the
    // same element would get no lines.
    if (fix.isAnyKindPresent({replaceMediaPath}) || fix.isRequested(FixProject::kRemoveMediaHistory))
        addRow(list, project, {"Media", "ObjectUID", 0}, fixMediaTag(fix));
    if (fix.isAnyKindPresent({replaceMediaPath}))
        addRow(list, project, {"FileProjectItem", "ObjectUID", 0}, fixFileProjectItemTag(fix));
}

void addMarkerAndKeyframeRows(std::vector<XML_TAG_PROCESSED>& list,
                              const std::shared_ptr<ProjectInfosXML>& project, FixProject& fix) {
    if (fix.isAnyKindPresent({fixMarkers_projectItem}))
        addRow(list, project, {"Marker", "ObjectID", 3}, fixMarkerTag(fix));
    if (!fix.isAnyKindPresent({fixKeyFrames_projectItem, fixKeyFrames_trackItem, setTrackItemInfos}))
        return;
    for (const FixRow& row :
         {FixRow{"VideoComponentParam", "ObjectID", 0}, FixRow{"AudioComponentParam", "ObjectID", 1},
          FixRow{"PointComponentParam", "ObjectID", 2}, FixRow{"ArbVideoComponentParam", "ObjectID", 3}})
        addRow(list, project, row, fixComponentParamTag(fix));
}

void addSourceRows(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
                   FixProject& fix) {
    if (!fix.isAnyKindPresent({fixSubclip, fixHardSubclip}))
        return;
    // Media and sequence sources are both needed, since the subclip planners register ids of both
    // under these two kinds.
    for (const FixRow& row :
         {FixRow{"VideoMediaSource", "ObjectID", 0}, FixRow{"AudioMediaSource", "ObjectID", 1},
          FixRow{"AudioSequenceSource", "ObjectID", 1}, FixRow{"VideoSequenceSource", "ObjectID", 0}})
        addRow(list, project, row, fixSourceTag(fix));
}

void addClipRows(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
                 FixProject& fix) {
    if (fix.isRequested(FixProject::kFixProductionRef))
        addRow(list, project, {"ClipProjectItem", "ObjectUID", 0}, fixClipProjectItemTag(fix));
    // Hold frames concern the video row alone: without setTrackItemInfos, no AudioClip row is
    // added.
    if (fix.isAnyKindPresent({fixHoldFrame_trackItem, setTrackItemInfos}))
        addRow(list, project, {"VideoClip", "ObjectID", 0}, fixClipTag(fix));
    if (fix.isAnyKindPresent({setTrackItemInfos}))
        addRow(list, project, {"AudioClip", "ObjectID", 1}, fixClipTag(fix));
}

void addTrackRows(std::vector<XML_TAG_PROCESSED>& list, const std::shared_ptr<ProjectInfosXML>& project,
                  FixProject& fix) {
    if (!fix.isAnyKindPresent({setSeqTrackOrder}))
        return;
    // Both track group callbacks receive this one buffer, so what one stores the other can see. It
    // is shared because the callbacks run after this function has returned.
    const auto trackLineBuffer = std::make_shared<std::vector<qvUtf8String>>();
    addRow(list, project, {"VideoTrackGroup", "ObjectID", 0}, fixTrackGroupTag(fix, trackLineBuffer));
    addRow(list, project, {"AudioTrackGroup", "ObjectID", 1}, fixTrackGroupTag(fix, trackLineBuffer));
    addRow(list, project, {"VideoClipTrack", "ObjectUID", 0}, fixClipTrackTag(fix));
    addRow(list, project, {"AudioClipTrack", "ObjectUID", 1}, fixClipTrackTag(fix));
}

} // namespace

std::vector<XML_TAG_PROCESSED> buildFixProcessorList(std::shared_ptr<ProjectInfosXML> project,
                                                     FixProject& fix) {
    std::vector<XML_TAG_PROCESSED> list;
    addMediaRows(list, project, fix);
    addMarkerAndKeyframeRows(list, project, fix);
    addSourceRows(list, project, fix);
    addUnMergeRows(list, project, fix);
    addClipRows(list, project, fix);
    addTrackRows(list, project, fix);
    // Takes effect when no un-merge row claims MasterClip lines. When one does, it stands earlier
    // in the list and already carries this edit through the chained callback.
    if (fix.isRequested(FixProject::kFixProductionRef))
        addRow(list, project, {"MasterClip", "ObjectUID", 0}, fixMasterClipTag(fix));
    return list;
}
