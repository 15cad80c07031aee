/*
 * Builds a temporary extensions tree holding the module and redirects the process-wide environment
 * variable to it until destruction. Objects whose lifetimes overlap must end in reverse order, or
 * the wrong earlier value comes back.
 */
#include "support/braw/BrawStandinInstall.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dmtest {

namespace {

const char* const kVariable = "DUNMARROW_CEP_EXTENSIONS";

} // namespace

BrawStandinInstall::BrawStandinInstall(Library library, const std::string& panelFolder) {
    // Copied into a string before setenv, which may invalidate the pointer from getenv.
    if (const char* previous = std::getenv(kVariable))
        m_previous = previous;
    setenv(kVariable, m_root.path().c_str(), 1);
    installUnder(panelFolder, library);
}

BrawStandinInstall::~BrawStandinInstall() {
    // An engaged optional means the variable existed, even if empty; otherwise it is removed
    // again.
    if (m_previous)
        setenv(kVariable, m_previous->c_str(), 1);
    else
        unsetenv(kVariable);
}

std::string BrawStandinInstall::processUtils(const std::string& panelFolder) const {
    return root() + panelFolder + "/ProcessUtils/";
}

void BrawStandinInstall::installUnder(const std::string& panelFolder, Library library) const {
    const std::filesystem::path folder = processUtils(panelFolder) + "BlackmagicRawAPI.framework/Versions/A";
    // Made before the Missing check, so that case leaves the folder without its library.
    std::filesystem::create_directories(folder);
    if (library == Library::Missing)
        return;
    const std::filesystem::path target = folder / "BlackmagicRawAPI";
    std::filesystem::copy_file(DM_BRAW_STANDIN_MODULE, target,
                               std::filesystem::copy_options::overwrite_existing);
    if (library == Library::OneByteLonger) {
        std::ofstream out(target, std::ios::binary | std::ios::app);
        out.put('\0');
    }
}

} // namespace dmtest
