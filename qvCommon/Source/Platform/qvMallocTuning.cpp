#include "Platform/qvMallocTuning.h"

#include "Platform/qvExecutablePath.h"

#include <cstdlib>
#include <unistd.h>

namespace {

const char kVariable[] = "GLIBC_TUNABLES";
const char kTunable[] = "glibc.malloc.hugetlb";
// 1: the heap is advised to the kernel's transparent huge pages.
const char kSetting[] = "glibc.malloc.hugetlb=1";

// A sanitized build's allocator stands in for glibc's, which alone reads the tunable: a restart gains
// nothing.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kGlibcHeap = false;
#else
constexpr bool kGlibcHeap = true;
#endif

} // namespace

std::string qvMallocTuning::tunablesWithHugePages(const char* current) {
    const std::string tunables = current ? current : "";
    if (tunables.find(kTunable) != std::string::npos)
        return std::string();
    return tunables.empty() ? kSetting : tunables + ":" + kSetting;
}

void qvMallocTuning::restartWithHugePages(char** argv) {
    if (!kGlibcHeap)
        return;
    const char* current = std::getenv(kVariable);
    const std::string previous = current ? current : "";
    const std::string tunables = tunablesWithHugePages(current);
    const std::string program = qvExecutablePath::current();
    if (tunables.empty() || program.empty() || setenv(kVariable, tunables.c_str(), 1) != 0)
        return;
    execv(program.c_str(), argv);
    if (current)
        setenv(kVariable, previous.c_str(), 1);
    else
        unsetenv(kVariable);
}
