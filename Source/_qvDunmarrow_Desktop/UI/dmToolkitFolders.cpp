/*
 * Points three XDG variables and the GSettings backend at a throwaway folder by changing this
 * process's own environment, then undoes it. The constructor makes the folder and notes each
 * earlier value in m_replaced; restoreEnvironment plays that list back and empties it, so it may
 * run early and again from the destructor. The destructor ends the remaining WebKit children
 * before it deletes the folder.
 */
#include "UI/dmToolkitFolders.h"

#include "FileSystem/qvFileSystem.h"
#include "Platform/qvChildProcess.h"
#include "Utils/qvLogging.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kRunFolderTemplate = "/SettingsWindow_XXXXXX";
// WebKitGTK names its helper programs so.
const char* const kHelperPrefix = "WebKit";
constexpr auto kHelperGrace = std::chrono::seconds(2);

// The parent's process id in /proc/PID/stat, after the command name in parentheses.
pid_t parentOf(const std::filesystem::path& process) {
    // The command name may itself hold spaces and parentheses, so reading starts after the last
    // one: "12 (a) b) S 7" gives state S and parent 7.
    std::ifstream stat(process / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    return std::sscanf(text.c_str() + end + 1, " %c %d", &state, &parent) == 2 ? parent : -1;
}

std::vector<pid_t> toolkitHelpers() {
    std::vector<pid_t> helpers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || parentOf(entry.path()) != getpid())
            continue;
        // A process that ended meanwhile, or whose link cannot be read, sets error and is passed
        // over.
        const std::string program = std::filesystem::read_symlink(entry.path() / "exe", error).filename();
        if (!error && program.rfind(kHelperPrefix, 0) == 0)
            helpers.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return helpers;
}

} // namespace

dmToolkitFolders::dmToolkitFolders() {
    qvUtf8String cache;
    const QvResult found = qvFileSystem::getOrCreateProductCacheFolder(cache);
    std::string folder = cache.Str() + kRunFolderTemplate;
    // mkdtemp writes the real name over the six X's in folder. On failure m_folder stays empty,
    // which tells the destructor that there is nothing to delete.
    if (found.isError || mkdtemp(folder.data()) == nullptr) {
        QV_LOG(QV_LOG_WARN, "No folder of its own for the toolkit's files - " << found.messageText());
        return;
    }
    m_folder = folder;
    replace("XDG_CACHE_HOME", m_folder + "/cache");
    replace("XDG_DATA_HOME", m_folder + "/data");
    replace("XDG_STATE_HOME", m_folder + "/state");
    replace("GSETTINGS_BACKEND", "memory");
}

dmToolkitFolders::~dmToolkitFolders() {
    restoreEnvironment();
    if (m_folder.empty()) {
        return;
    }
    endToolkitHelpers();
    const QvResult removed = removeFolderRecursif(m_folder, 0, true);
    if (removed.isError) {
        QV_LOG(QV_LOG_WARN, "The toolkit's folder stays - " << removed.messageText());
    }
}

void dmToolkitFolders::restoreEnvironment() {
    for (const Variable& variable : m_replaced) {
        if (variable.userValue) {
            setenv(variable.name.c_str(), variable.userValue->c_str(), 1);
        } else {
            unsetenv(variable.name.c_str());
        }
    }
    m_replaced.clear();
}

void dmToolkitFolders::replace(const std::string& name, const std::string& value) {
    const char* user = std::getenv(name.c_str());
    // An unset variable is kept as nullopt rather than as empty text, so that restoring unsets it
    // again. The value is copied before setenv, which may invalidate the pointer from getenv.
    m_replaced.push_back({name, user == nullptr ? std::nullopt : std::optional<std::string>(user)});
    setenv(name.c_str(), value.c_str(), 1);
}

void dmToolkitFolders::endToolkitHelpers() {
    const std::vector<pid_t> helpers = toolkitHelpers();
    for (const pid_t helper : helpers)
        kill(helper, SIGTERM);
    // Every helper has its signal before the first wait, and all share one deadline, so several
    // helpers do not get two seconds each.
    const auto deadline = std::chrono::steady_clock::now() + kHelperGrace;
    for (const pid_t helper : helpers)
        qvChildProcess::endsBy(helper, deadline, nullptr);
}
