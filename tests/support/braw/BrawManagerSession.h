#pragma once

#include "support/braw/BrawStandinInstall.h"

#include "Manager/Manager.h"
#include "support/LogCapture.h"

#include <memory>

namespace dmtest {

// A manager started the way the commands start it: the stand-in module found through
// DUNMARROW_CEP_EXTENSIONS, its log captured at `level` and above.
class BrawManagerSession {
public:
    explicit BrawManagerSession(BrawStandinInstall::Library library = BrawStandinInstall::Library::Honest,
                                QV_LOG_LVL level = QV_LOG_INFO);

    BrawStandinInstall install;
    LogCapture log;
    std::unique_ptr<qvBRAW_Manager> manager;
    int initResult = -1;

    // Whether a captured message equals the text.
    bool logged(const std::string& message) const;
    // Whether a captured message starts with the text.
    bool loggedPrefix(const std::string& prefix) const;
};

} // namespace dmtest
