// Preloaded into a program under test (test support, not the product): a rename, renameat or renameat2
// onto the path in DM_HELD_RENAME_TO first creates the file in DM_HELD_RENAME_FLAG, then waits until that
// file is gone (the test removes it), at most a minute, and only then is made.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

bool isHeld(const char* to) {
    const char* held = std::getenv("DM_HELD_RENAME_TO");
    return held != nullptr && to != nullptr && std::strcmp(held, to) == 0;
}

void holdWhileFlagged() {
    const char* flag = std::getenv("DM_HELD_RENAME_FLAG");
    if (flag == nullptr)
        return;
    const int fd = open(flag, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    close(fd);
    const struct timespec tick = {0, 1000000};
    for (int waited = 0; waited < 60000 && access(flag, F_OK) == 0; ++waited)
        nanosleep(&tick, nullptr);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) {
    if (isHeld(to))
        holdWhileFlagged();
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (isHeld(to))
        holdWhileFlagged();
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    if (isHeld(to))
        holdWhileFlagged();
    return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromFolder, from,
                                                                                        toFolder, to, flags);
}
}
