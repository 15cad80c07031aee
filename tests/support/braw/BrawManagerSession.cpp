/*
 * Starts a manager on a desktop instance inside a temporary install, keeps the result of its init,
 * and searches the captured log messages.
 */
#include "support/braw/BrawManagerSession.h"

#include <algorithm>

namespace dmtest {

// Relies on member order: install sets the environment variable before the manager exists and is
// destroyed last, after it.
BrawManagerSession::BrawManagerSession(BrawStandinInstall::Library library, QV_LOG_LVL level)
    : install(library), log(level), manager(std::make_unique<qvBRAW_Manager>()) {
    auto* instance = new qvBRAW_Instance(QV_PLUGIN_HALVANE_DESKTOP);
    instance->init();
    initResult = manager->init(instance);
}

bool BrawManagerSession::logged(const std::string& message) const {
    const std::vector<std::string> messages = log.messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

bool BrawManagerSession::loggedPrefix(const std::string& prefix) const {
    const std::vector<std::string> messages = log.messages();
    // rfind with position 0 matches only at the start of a message.
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.rfind(prefix, 0) == 0; });
}

} // namespace dmtest
