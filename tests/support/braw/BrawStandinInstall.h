#pragma once

#include "support/TempDir.h"

#include <optional>
#include <string>

namespace dmtest {

// Puts the built stand-in SDK module into a temporary panel extensions folder and points
// DUNMARROW_CEP_EXTENSIONS at it for the object's lifetime.
class BrawStandinInstall {
public:
    enum class Library { Honest, OneByteLonger, Missing };

    explicit BrawStandinInstall(Library library = Library::Honest,
                                const std::string& panelFolder = "com.tessivane.dunmarrowpanel");
    ~BrawStandinInstall();
    BrawStandinInstall(const BrawStandinInstall&) = delete;
    BrawStandinInstall& operator=(const BrawStandinInstall&) = delete;

    // The extensions root, ending with '/'.
    std::string root() const { return m_root.path() + "/"; }
    // The "ProcessUtils" folder of a panel folder, ending with '/'.
    std::string processUtils(const std::string& panelFolder = "com.tessivane.dunmarrowpanel") const;
    // Installs the module under another panel folder too.
    void installUnder(const std::string& panelFolder, Library library) const;

private:
    TempDir m_root;
    std::optional<std::string> m_previous;
};

} // namespace dmtest
