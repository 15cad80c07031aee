// The copy plan of "-copyFiles".
#include "Command/command_copyFiles.h"
#include "FuzzWorkFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Each input gets a new, empty plan, and nothing is checked after the read: a rejected file is no
// finding, a crash is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CopyPlan plan = std::make_shared<std::vector<std::shared_ptr<CopyAction>>>();
    readJSONCopyCommand(FuzzWorkFolder::get().write("plan.json", data, size), plan);
    return 0;
}
