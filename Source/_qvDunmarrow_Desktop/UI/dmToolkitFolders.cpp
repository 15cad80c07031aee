#include "UI/dmToolkitFolders.h"

#include "FileSystem/qvFileSystem.h"
#include "Utils/qvLogging.h"

#include <cstdlib>

namespace {

const char* const kRunFolderTemplate = "/SettingsWindow_XXXXXX";

} // namespace

dmToolkitFolders::dmToolkitFolders() {
    qvUtf8String cache;
    const QvResult found = qvFileSystem::getOrCreateProductCacheFolder(cache);
    std::string folder = cache.Str() + kRunFolderTemplate;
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
    m_replaced.push_back({name, user == nullptr ? std::nullopt : std::optional<std::string>(user)});
    setenv(name.c_str(), value.c_str(), 1);
}
