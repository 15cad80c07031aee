#include "Platform/qvLoadedBundle.h"

// Linux has no bundle registry, so no bundle is ever loaded.
std::string qvLoadedBundle::executablePath(const std::string& bundleIdentifier) {
    return std::string();
}
