#pragma once

#include "String/qvUtf8String.h"
#include "Utils/QvResult.h"

#include <optional>
#include <string>

// The current user's home folder: $HOME when it is set, non-empty and absolute (so every test can
// point it at a temporary folder), otherwise the password-database entry of the real user id.
class qvHomeFolder {
public:
    struct Facts {
        std::optional<std::string> environmentHome;
        // Empty when the user has no password-database entry.
        std::optional<std::string> passwordEntryHome;
    };

    static QvResult find(qvUtf8String& out);
    // The choice among the facts, without asking the system.
    static QvResult choose(const Facts& facts, qvUtf8String& out);

private:
    static Facts gather();
};
