/*
 * Creates a uniquely named folder that is deleted with its object, and builds on that to swap HOME
 * for the length of a scope.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace dmtest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dmtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // This overload reports failure through ec instead of throwing, as a destructor must not
    // throw.
    std::filesystem::remove_all(m_path, ec);
}

ScopedHome::ScopedHome() {
    const char* home = std::getenv("HOME");
    m_previous = home ? home : "";
    setenv("HOME", m_dir.path().c_str(), 1);
}

ScopedHome::~ScopedHome() {
    setenv("HOME", m_previous.c_str(), 1);
}

} // namespace dmtest
