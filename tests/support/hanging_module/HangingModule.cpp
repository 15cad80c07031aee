// A module whose loading never ends (test support, not the product): its constructor writes the id of the
// process that loads it to "<module>.pid" beside it, then waits for good.

#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void tellLoadingProcess(const std::string& module) {
    const std::string text = std::to_string(getpid());
    const std::string written = module + ".pid.part";
    const int fd = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    // The whole id or none: the test reads it as soon as the name appears.
    if (whole)
        rename(written.c_str(), (module + ".pid").c_str());
}

__attribute__((constructor)) void neverEndLoading() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&neverEndLoading), &self) != 0 && self.dli_fname != nullptr)
        tellLoadingProcess(self.dli_fname);
    for (;;)
        pause();
}

} // namespace
