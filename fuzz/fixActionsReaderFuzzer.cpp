// The fix-action file, then the result file that echoes what was read.
#include "FuzzWorkFolder.h"
#include "PrProjXML/Fix/FixActionsReader.h"
#include "PrProjXML/Fix/FixResultWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzWorkFolder& folder = FuzzWorkFolder::get();
    FixProject fix;
    readJSONReplaceAndFixActions(folder.write("actions.json", data, size), fix);
    writeJSONReplaceAndFixActions(folder.path("result.json"), fix);
    return 0;
}
