// The project pass on plain project XML: the analysis with its result writers, then the rewrite with
// the fix-action seed, one action of every kind on the items of tests/data/small-real-project.prproj.
// The first byte also chooses the analysis options, so mutations reach every option's branch.
#include "FuzzWorkFolder.h"
#include "PrProjXML/Analysis/ProjectInfos.h"
#include "PrProjXML/Analysis/prprojXMLGetProjectInfos.h"
#include "PrProjXML/Fix/FixActionsReader.h"
#include "PrProjXML/Fix/FixResultWriter.h"
#include "PrProjXML/Fix/replaceMediaAndFixPrProjXML.h"
#include "Utils/QV_JSON.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace {

void chooseOptions(uint8_t bits, ProjectInfosOptions& options) {
    options.nestedSeqEntirelyUsed = bits & 1;
    options.multicamEntirelyUsed = bits & 2;
    options.getNestedSequencesInfos = bits & 4;
    options.qvWarpAllInfos = bits & 8;
    options.fillPrProIDs = bits & 16;
}

// The model throws on malformed projects and at its depth limits; the commands report that as a failure.
void analyse(const std::string& xml, uint8_t bits) {
    ProjectInfos infos;
    chooseOptions(bits, infos.options);
    try {
        if (prprojXMLGetProjectInfos::fillJsonWithAllProjectInfos(xml, infos).isError)
            return;
        QV_JSON results;
        results.initEmptyJSON(true);
        infos.addMediaInfosToJSON(results);
        infos.addSequenceInfosToJSON(results);
        infos.addProjectItemInfosToJSON(results);
        infos.addBinInfosToJSON(results);
        infos.addSequenceTreeInfosToJSON(results);
        results.generateJsonFinalString();
    } catch (const std::exception&) {
    }
}

void rewrite(const std::string& xml) {
    const FuzzWorkFolder& folder = FuzzWorkFolder::get();
    FixProject fix;
    if (readJSONReplaceAndFixActions(DM_FUZZ_ACTIONS, fix).isError)
        return;
    try {
        prprojXMLGrowingFile written;
        if (!replaceMediaAndFixPrProjXML(xml, folder.path("out.xml"), written, fix).isError)
            writeJSONReplaceAndFixActions(folder.path("result.json"), fix);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string xml = FuzzWorkFolder::get().write("project.xml", data, size);
    analyse(xml, data[0]);
    rewrite(xml);
    return 0;
}
