/*
 * Turns the lines of master clip, sub clip and clip elements into linked records of the project
 * container. A table row pairs an element's markers with a filler; the filler fetches or creates
 * the record for the id on each call, marks it initialised on the begin line and searches the
 * other lines for values. References go through the same get-or-create maps, so an element can
 * point to one that comes later, and the placeholder is filled in when that element is read.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ClipInfos.h"

#include "PrProjXML/File/prprojXMLTools.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/ComponentChainXMLInfos.h"
#include "PrProjXML/XML_Parsing/MarkersXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SubClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"
#include "Utils/QvLogSite.h"

#include <array>

namespace prprojXML {

namespace {

// Positions must follow ClipRow, because getClipInfos picks a row by index. The number in each row
// reaches the filler as its type: the five clip elements share fillClipTag and are told apart only
// by their 1 to 5, while the two fillers given 0 do not read it.
const std::array<FamilyRow, 7> kClipRows = {{
    {"<MasterClip ", "</MasterClip>", "ObjectUID=\"", 0, fillMasterClipTag},
    {"<SubClip ", "</SubClip>", "ObjectID=\"", 0, fillSubClipTag},
    {"<VideoClip ", "</VideoClip>", "ObjectID=\"", 1, fillClipTag},
    {"<AudioClip ", "</AudioClip>", "ObjectID=\"", 2, fillClipTag},
    {"<TranscriptClip ", "</TranscriptClip>", "ObjectID=\"", 3, fillClipTag},
    {"<RemixClip ", "</RemixClip>", "ObjectID=\"", 4, fillClipTag},
    {"<DataClip ", "</DataClip>", "ObjectID=\"", 5, fillClipTag},
}};

// A "<Clip " line of a master clip lists one of its clips; the Index attribute is not read, so the
// list keeps the line order.
void readMasterClipClipLine(ProjectInfosXML& project, MasterClipXMLInfos& masterClip,
                            const qvUtf8String& line) {
    // The trailing blank keeps longer names such as <ClipID> out.
    if (!lineHas(line, "<Clip "))
        return;
    // The cut starts at the attribute, not at the element name, since an Index may stand between
    // them: <Clip Index="0" ObjectRef="57"/> gives 57.
    const qvUtf8String clipId = prprojXMLTools::getStringBetween(line, "ObjectRef=\"", "\"/>");
    if (clipId.Size() == 0) {
        // The log names the filler, not this helper, and the line is dropped so that no record is
        // requested for an empty id.
        QvLogSite(__FILE__, "fillMasterClipTag")
            .log(QV_LOG_ERR,
                 "Impossible to get Value from Clip Tag in Master Clip - Adding Ref from TagID : ",
                 masterClip.id);
        return;
    }
    masterClip.clips.push_back(project.getOrCreateInMap<ClipXMLInfos>(project.clipsInfos, clipId));
}

void readMasterClipLine(ProjectInfosXML& project, MasterClipXMLInfos& masterClip, const qvUtf8String& line) {
    readMasterClipClipLine(project, masterClip, line);
    readText(line, "<Name>", "</Name>", masterClip.Name);
    // Assigned only when the line names a chain; assigning the empty result directly would clear
    // the chain on the next unrelated line.
    if (auto chain = getReferencedRecord<ComponentChainXMLInfos>(project, project.componentChainInfos, line,
                                                                 "<VideoComponentChain ObjectRef=\""))
        masterClip.videoComponentChain = chain;
    // Premiere writes the chain's index before its reference: <AudioComponentChain Index="0"
    // ObjectRef="41"/>.
    if (lineHas(line, "<AudioComponentChain "))
        if (auto chain = getReferencedRecord<ComponentChainXMLInfos>(project, project.componentChainInfos,
                                                                     line, "ObjectRef=\""))
            masterClip.audioComponentChains.push_back(chain);
    readBool(line, "<Source.Monitor.Multicam.Enabled>", "</Source.Monitor.Multicam.Enabled>",
             masterClip.MulticamEnabled);
    readBool(line, "<MZ.MergeClipUtils.IsComponentMasterClip>", "</MZ.MergeClipUtils.IsComponentMasterClip>",
             masterClip.IsComponentMasterClip);
    // A local keeps the test below about the current line. Testing the member instead would raise
    // the flag again on every line after the name had been seen.
    qvUtf8String originalName;
    readText(line, "<MZ.MergeClipUtils.ComponentMasterClipOriginalName>",
             "</MZ.MergeClipUtils.ComponentMasterClipOriginalName>", originalName);
    if (originalName.Size() != 0) {
        masterClip.IsComponentMasterClip = true;
        masterClip.ComponentMasterClipOriginalName = originalName;
    }
}

// One source reference names either a sequence source or a media source; both are kept, and only
// the one whose own element is read ever becomes initialised.
void readClipSource(ProjectInfosXML& project, ClipXMLInfos& clip, const qvUtf8String& line) {
    const qvUtf8String sourceId = referencedId(line, "<Source ObjectRef=\"");
    // Lines without a source must stop here, or the empty records for an empty id would overwrite
    // both links found earlier.
    if (sourceId.Size() == 0)
        return;
    clip.sequenceSource =
        project.getOrCreateInMap<SequenceSourceXMLInfos>(project.sequenceSourcesInfos, sourceId);
    clip.mediaSource = project.getOrCreateInMap<MediaSourceXMLInfos>(project.mediaSourcesInfos, sourceId);
}

// The checks are independent and run on each line, so the order of the tags inside the element
// does not matter; when a value tag occurs twice, the last non-empty value stays.
void readClipLine(ProjectInfosXML& project, ClipXMLInfos& clip, const qvUtf8String& line) {
    readText(line, "<ClipID>", "</ClipID>", clip.ClipID);
    readClipSource(project, clip, line);
    readInt64(line, "<InPoint>", "</InPoint>", clip.InPoint);
    readInt64(line, "<OutPoint>", "</OutPoint>", clip.OutPoint);
    readText(line, "<AudioChannelLayout>", "</AudioChannelLayout>", clip.AudioChannelLayout);
    readText(line, "<PlaybackSpeed>", "</PlaybackSpeed>", clip.PlaybackSpeed);
    readBool(line, "<PlayBackwards>", "</PlayBackwards>", clip.PlayBackwards);
    // Only the referenced id is kept, as text; no record is created for it.
    readText(line, "<TimeRemapping ObjectRef=\"", "\"/>", clip.TimeRemapping);
    readBool(line, "<IsMulticam>", "</IsMulticam>", clip.IsMulticam);
    readInt64(line, "<SelectedTrackIndex>", "</SelectedTrackIndex>", clip.SelectedTrackIndex);
    if (auto markers = getReferencedRecord<MarkersXMLInfos>(project, project.markersInfos, line,
                                                            "<Markers ObjectRef=\""))
        clip.markers = markers;
    readText(line, "<asl.clip.label.name>", "</asl.clip.label.name>", clip.LabelName);
    readText(line, "<FrameHold>", "</FrameHold>", clip.FrameHold);
    readInt64(line, "<FrameHoldStart>", "</FrameHoldStart>", clip.FrameHoldStart);
    if (auto subClip = getReferencedRecord<SubClipXMLInfos>(project, project.subClipInfos, line,
                                                            "<OriginalChildClip ObjectRef=\""))
        clip.originalChildClip = subClip;
    readBool(line, "<AdjustmentLayer>", "</AdjustmentLayer>", clip.AdjustmentLayer);
    readText(line, "<Gain>", "</Gain>", clip.Gain);
}

// Takes the shared pointer because the sub clip puts itself into its master clip's list, for which
// a plain reference would not do.
void readSubClipLine(ProjectInfosXML& project, const std::shared_ptr<SubClipXMLInfos>& subClip,
                     const qvUtf8String& line) {
    readText(line, "<Name>", "</Name>", subClip->Name);
    if (auto clip =
            getReferencedRecord<ClipXMLInfos>(project, project.clipsInfos, line, "<Clip ObjectRef=\""))
        subClip->clip = clip;
    // The master clip learns of its sub clips here, also when its own element comes later.
    if (auto masterClip = getReferencedRecord<MasterClipXMLInfos>(project, project.masterClipsInfos, line,
                                                                  "<MasterClip ObjectURef=\"")) {
        subClip->masterClip = masterClip;
        masterClip->subClips.push_back(subClip);
    }
}

} // namespace

// `row` is the index into the table, best given as a ClipRow value, not the type number: the video
// clip is row 2 with type 1.
XML_TAG_PROCESSED getClipInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kClipRows, projectInfosXML, row);
}

void addAllClipInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                           std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kClipRows, projectInfosXML, list);
}

void fillMasterClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                       const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    const auto masterClip =
        getFilledRecord<MasterClipXMLInfos>(projectInfosXML, &ProjectInfosXML::masterClipsInfos, id);
    // Empty without a container or an id; past this test the container can be dereferenced.
    if (!masterClip)
        return;
    // The begin line only turns the record from a placeholder into a read one; values are looked
    // for on the lines after it.
    if (isBegin)
        masterClip->initialised = true;
    else
        readMasterClipLine(*projectInfosXML, *masterClip, line);
}

void fillClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                 const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    const auto clip = getFilledRecord<ClipXMLInfos>(projectInfosXML, &ProjectInfosXML::clipsInfos, id);
    if (!clip)
        return;
    if (isBegin) {
        clip->initialised = true;
        // Stored here because the lines that follow do not tell the clip kinds apart: the
        // AudioClip row hands in 2, and 2 becomes the kind.
        clip->kind = type;
    } else {
        readClipLine(*projectInfosXML, *clip, line);
    }
}

void fillSubClipTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                    const qvUtf8String& id, bool isBegin, int& counter, bool& removeLine) {
    const auto subClip =
        getFilledRecord<SubClipXMLInfos>(projectInfosXML, &ProjectInfosXML::subClipInfos, id);
    if (!subClip)
        return;
    if (isBegin)
        subClip->initialised = true;
    else
        readSubClipLine(*projectInfosXML, subClip, line);
}

} // namespace prprojXML
