#pragma once

#include <string>

// Finds a bundle loaded in this process by its bundle identifier. On macOS this is the bundle
// registry; a platform without bundles answers that none is loaded.
class qvLoadedBundle {
public:
    // The file-system path of the loaded bundle's executable; empty when no such bundle is loaded
    // or it has no executable.
    static std::string executablePath(const std::string& bundleIdentifier);
};
