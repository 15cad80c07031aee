/*
 * Finds the home folder in two steps: gather() collects the HOME variable and the password entry
 * of the real user id, then choose() picks between them without touching the system. find() chains
 * the two, so the password database is asked even when HOME wins.
 */
#include "Platform/qvHomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr size_t kMaxPasswordBuffer = 1 << 20;
} // namespace

QvResult qvHomeFolder::find(qvUtf8String& out) {
    return choose(gather(), out);
}

QvResult qvHomeFolder::choose(const Facts& facts, qvUtf8String& out) {
    const std::optional<std::string>& env = facts.environmentHome;
    if (env && !env->empty() && env->front() == '/') {
        out = *env;
        return QvResult::success();
    }
    if (!facts.passwordEntryHome) {
        // A relative HOME such as "data" is still handed out along with the error, so out changes
        // on failure too.
        out = env.value_or(std::string());
        return QvResult::error("Impossible to get AppData folder from HOME env var");
    }
    out = *facts.passwordEntryHome;
    if (out.Size() == 0) {
        return QvResult::error("Impossible to get AppData folder from getpwuid");
    }
    return QvResult::success();
}

qvHomeFolder::Facts qvHomeFolder::gather() {
    Facts facts;
    if (const char* home = std::getenv("HOME")) {
        facts.environmentHome = home;
    }
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int rc = 0;
    // Entries with long fields need a larger buffer than the hint.
    while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kMaxPasswordBuffer) {
        // From 16384 bytes, six doublings reach the limit; the call at that size is the last.
        buffer.resize(buffer.size() * 2);
    }
    // A missing entry is rc 0 with a null result, so both are tested.
    if (rc == 0 && found != nullptr) {
        facts.passwordEntryHome = std::string(found->pw_dir ? found->pw_dir : "");
    }
    return facts;
}
