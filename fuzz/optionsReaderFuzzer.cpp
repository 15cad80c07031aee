// The analysis options file.
#include "FuzzWorkFolder.h"
#include "PrProjXML/Analysis/prprojXMLOptionsFile.h"

#include <cstddef>
#include <cstdint>

// Every input starts from default options, so nothing read earlier carries over, and a rejected
// file is no finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProjectInfosOptions options;
    prprojXML::readJSONOptions(FuzzWorkFolder::get().write("options.json", data, size), options);
    return 0;
}
