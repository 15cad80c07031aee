/*
 * Turns the lines of project-item elements into bin, file and clip records held by
 * ProjectInfosXML. A table ties seven element names to three fill functions, and the two access
 * functions build processors from it. A fill function looks up its record by id, sets flags on the
 * opening line and passes later lines to a line reader, which stores whatever known tag the line
 * carries. Bins keep their children as ids under an index, while clip items and master clips are
 * linked to each other directly.
 */
#include "PrProjXML/XML_Parsing/prprojXML_ProjectItemInfos.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/BinProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/ClipProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/FileProjectItemXMLInfos.h"
#include "PrProjXML/XML_Parsing/MasterClipXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLIndexedChild.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include <array>

namespace prprojXML {

namespace {

// A row's position is the number callers pass, so the order must stay that of ProjectItemRow. The
// fourth value is the type handed to the fill function and has meaning only there: 2 is a smart
// bin for the bin reader but a preset for the clip reader.
const std::array<FamilyRow, 7> kProjectItemRows = {{
    {"<RootProjectItem ", "</RootProjectItem>", "ObjectUID=\"", 0, fillRootOrBinProjectItemTag},
    {"<BinProjectItem ", "</BinProjectItem>", "ObjectUID=\"", 1, fillRootOrBinProjectItemTag},
    {"<ClipProjectItem ", "</ClipProjectItem>", "ObjectUID=\"", 0, fillClipOrStyleOrPresetProjectItemTag},
    {"<FileProjectItem ", "</FileProjectItem>", "ObjectUID=\"", 0, fillFileProjectItemTag},
    {"<StyleProjectItem ", "</StyleProjectItem>", "ObjectUID=\"", 1, fillClipOrStyleOrPresetProjectItemTag},
    {"<SmartBinProjectItem ", "</SmartBinProjectItem>", "ObjectUID=\"", 2, fillRootOrBinProjectItemTag},
    {"<PresetProjectItem ", "</PresetProjectItem>", "ObjectUID=\"", 2, fillClipOrStyleOrPresetProjectItemTag},
}};

// The bin reader's lines name the reader, whichever helper writes them.
constexpr QvLogSite kBinLog(__FILE__, "fillRootOrBinProjectItemTag");

// A bad index is kept as -1; of two children with one index, the first read stays.
void readBinChild(BinProjectItemXMLInfos& bin, const qvUtf8String& line) {
    const IndexedChild child = readIndexedChild(line, "ObjectURef");
    // Without a child id there is nothing to store, and without an index text no place to store
    // it, so the bin stays unchanged.
    if (child.indexText.Size() == 0 || child.childId.Size() == 0) {
        kBinLog.log(QV_LOG_ERR, "Impossible to get Value and Index from Item tag in Bin Item : ", bin.id,
                    " - line : ", line);
        return;
    }
    int index = -1;
    if (!parseChildIndex(child.indexText, index))
        kBinLog.log(QV_LOG_ERR,
                    "When getting projectItem index from Bin ProjectItem - Impossible to convert index to "
                    "Str. Str : ",
                    child.indexText, " Bin ID : ", bin.id);
    // emplace does not overwrite an existing key. Two children whose indexes cannot be converted
    // both arrive with -1, so the first is stored there and the second is dropped with this
    // message.
    if (!bin.items.emplace(index, child.childId).second)
        kBinLog.log(QV_LOG_ERR, "Bin has several items with same index !! Index : ", child.indexText,
                    " - Bin ID : ", bin.id);
}

void readBinLine(const ProjectInfosXML& project, BinProjectItemXMLInfos& bin, const qvUtf8String& line) {
    // IDs are kept only when the project asks for them; otherwise prProID stays as it was.
    if (project.fillPrProIDs)
        readText(line, "<ID>", "</ID>", bin.prProID);
    readText(line, "<Name>", "</Name>", bin.name);
    if (lineHas(line, "<Item "))
        readBinChild(bin, line);
}

void readFileItemLine(const ProjectInfosXML& project, FileProjectItemXMLInfos& item,
                      const qvUtf8String& line) {
    if (project.fillPrProIDs)
        readText(line, "<ID>", "</ID>", item.prProID);
    readText(line, "<Name>", "</Name>", item.name);
    readText(line, "<FullPath>", "</FullPath>", item.fullPath);
}

// The master clip learns of every item that shows it, even before its own element is read.
void readMasterClipReference(ProjectInfosXML& project, const std::shared_ptr<ClipProjectItemXMLInfos>& item,
                             const qvUtf8String& line) {
    const auto masterClip = getReferencedRecord<MasterClipXMLInfos>(project, project.masterClipsInfos, line,
                                                                    "<MasterClip ObjectURef=\"");
    // This runs for each line inside a clip item, so a line without a master clip reference is the
    // normal case.
    if (!masterClip)
        return;
    item->masterClip = masterClip;
    // Both directions are set together, so a change to one link needs the same change to the
    // other.
    masterClip->clipProjectItems.push_back(item);
}

void readClipItemLine(ProjectInfosXML& project, const std::shared_ptr<ClipProjectItemXMLInfos>& item,
                      const qvUtf8String& line) {
    readMasterClipReference(project, item, line);
    if (project.fillPrProIDs)
        readText(line, "<ID>", "</ID>", item->prProID);
    readText(line, "<Name>", "</Name>", item->name);
    readBool(line, "<BE.Project.ReferenceClip>", "</BE.Project.ReferenceClip>", item->beProjectReferenceClip);
    readText(line, "<Column.PropertyText.Label>", "</Column.PropertyText.Label>",
             item->columnPropertyTextLabel);
}

} // namespace

XML_TAG_PROCESSED getProjectItemInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kProjectItemRows, projectInfosXML, row);
}

void addAllProjectItemInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                                  std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kProjectItemRows, projectInfosXML, list);
}

void fillRootOrBinProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                 qvUtf8String& line, const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto bin =
        projectInfosXML->getOrCreateInMap<BinProjectItemXMLInfos>(projectInfosXML->binProjectItemsInfos, id);
    if (!bin)
        return;
    // Child tags are looked for only after the opening line; the opening line itself supplies just
    // the flags.
    if (!isBegin) {
        readBinLine(*projectInfosXML, *bin, line);
        return;
    }
    bin->initialised = true;
    // Type 1 sets neither flag, which is how an ordinary bin is told from a root or smart one.
    if (type == 0)
        bin->isRoot = true;
    else if (type == 2)
        bin->isSmartBin = true;
}

void fillFileProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                            const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto item = projectInfosXML->getOrCreateInMap<FileProjectItemXMLInfos>(
        projectInfosXML->fileProjectItemsInfos, id);
    if (!item)
        return;
    if (isBegin)
        item->initialised = true;
    else
        readFileItemLine(*projectInfosXML, *item, line);
}

void fillClipOrStyleOrPresetProjectItemTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type,
                                           qvUtf8String& line, const qvUtf8String& id, bool isBegin, int&,
                                           bool&) {
    const auto item = projectInfosXML->getOrCreateInMap<ClipProjectItemXMLInfos>(
        projectInfosXML->clipProjectItemsInfos, id);
    if (!item)
        return;
    if (!isBegin) {
        readClipItemLine(*projectInfosXML, item, line);
        return;
    }
    item->initialised = true;
    // A plain clip, type 0, leaves both flags untouched. All three kinds share one map, so these
    // flags are what separates them.
    if (type == 1)
        item->isStyle = true;
    else if (type == 2)
        item->isPreset = true;
}

} // namespace prprojXML
