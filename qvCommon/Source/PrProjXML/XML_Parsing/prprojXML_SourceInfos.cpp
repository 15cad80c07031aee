/*
 * Builds the records of sequence sources and media sources, which link a source to the sequence or
 * media it refers to. A table maps five elements to two fill functions; each fetches its record by
 * id, marks it on the opening line and reads later lines for references, durations and boundaries.
 * References are resolved through the project's maps of sequences and media, so a source holds a
 * link to the record and not just its id.
 */
#include "PrProjXML/XML_Parsing/prprojXML_SourceInfos.h"

#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/MediaSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/MediaXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceSourceXMLInfos.h"
#include "PrProjXML/XML_Parsing/SequenceXMLInfos.h"
#include "PrProjXML/XML_Parsing/prprojXMLFamilyRows.h"
#include "PrProjXML/XML_Parsing/prprojXMLTagReading.h"

#include <array>

namespace prprojXML {

namespace {

// Row positions are the numbers callers pass. The types 0 and 1 of the first two rows are not
// looked at by fillSequenceSourceTag, and in fillMediaSourceTag only 2 has an effect.
const std::array<FamilyRow, 5> kSourceRows = {{
    {"<VideoSequenceSource ", "</VideoSequenceSource>", "ObjectID=\"", 0, fillSequenceSourceTag},
    {"<AudioSequenceSource ", "</AudioSequenceSource>", "ObjectID=\"", 1, fillSequenceSourceTag},
    {"<VideoMediaSource ", "</VideoMediaSource>", "ObjectID=\"", 0, fillMediaSourceTag},
    {"<AudioMediaSource ", "</AudioMediaSource>", "ObjectID=\"", 1, fillMediaSourceTag},
    {"<DataMediaSource ", "</DataMediaSource>", "ObjectID=\"", 2, fillMediaSourceTag},
}};

// The field is a weak pointer, so a source does not keep its media alive and users must lock it. A
// line without the marker leaves the field as it is, which matters because this runs on each line
// inside the element.
void readMediaReference(ProjectInfosXML& project, const qvUtf8String& line, const char* marker,
                        std::weak_ptr<MediaXMLInfos>& field) {
    if (auto media = getReferencedRecord<MediaXMLInfos>(project, project.mediasInfos, line, marker))
        field = media;
}

// Both source kinds share these fields under the same names.
template <typename Source>
void readDurationAndBoundaries(Source& source, const qvUtf8String& line) {
    readInt64(line, "<OriginalDuration>", "</OriginalDuration>", source.originalDuration);
    readInt64(line, "<StartBoundary>", "</StartBoundary>", source.startBoundary);
    readInt64(line, "<EndBoundary>", "</EndBoundary>", source.endBoundary);
    readBool(line, "<BoundariesAreHard>", "</BoundariesAreHard>", source.boundariesAreHard);
}

void readSequenceSourceLine(ProjectInfosXML& project, SequenceSourceXMLInfos& source,
                            const qvUtf8String& line) {
    if (auto sequence = getReferencedRecord<SequenceXMLInfos>(project, project.sequencesInfos, line,
                                                              "<Sequence ObjectURef=\""))
        source.sequence = sequence;
    readDurationAndBoundaries(source, line);
    readMediaReference(project, line, "<ProxyMedia ObjectURef=\"", source.proxyMedia);
}

void readMediaSourceLine(ProjectInfosXML& project, MediaSourceXMLInfos& source, const qvUtf8String& line) {
    // The marker starts with the angle bracket so that a ProxyMedia line, which also contains
    // Media ObjectURef, is not taken for the main media.
    readMediaReference(project, line, "<Media ObjectURef=\"", source.media);
    readDurationAndBoundaries(source, line);
    readMediaReference(project, line, "<ProxyMedia ObjectURef=\"", source.proxyMedia);
}

} // namespace

XML_TAG_PROCESSED getSourceInfos(std::shared_ptr<ProjectInfosXML> projectInfosXML, int row) {
    return makeFamilyRowProcessor(kSourceRows, projectInfosXML, row);
}

void addAllSourceInfosToList(std::shared_ptr<ProjectInfosXML> projectInfosXML,
                             std::vector<XML_TAG_PROCESSED>& list) {
    appendFamilyRows(kSourceRows, projectInfosXML, list);
}

void fillSequenceSourceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int, qvUtf8String& line,
                           const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto source =
        projectInfosXML->getOrCreateInMap<SequenceSourceXMLInfos>(projectInfosXML->sequenceSourcesInfos, id);
    if (!source)
        return;
    if (isBegin)
        source->initialised = true;
    else
        readSequenceSourceLine(*projectInfosXML, *source, line);
}

void fillMediaSourceTag(std::shared_ptr<ProjectInfosXML> projectInfosXML, int type, qvUtf8String& line,
                        const qvUtf8String& id, bool isBegin, int&, bool&) {
    const auto source =
        projectInfosXML->getOrCreateInMap<MediaSourceXMLInfos>(projectInfosXML->mediaSourcesInfos, id);
    if (!source)
        return;
    if (!isBegin) {
        readMediaSourceLine(*projectInfosXML, *source, line);
        return;
    }
    source->initialised = true;
    // Video and audio media sources end up with no mark of their kind in the record; only data
    // sources are flagged.
    if (type == 2)
        source->isData = true;
}

} // namespace prprojXML
