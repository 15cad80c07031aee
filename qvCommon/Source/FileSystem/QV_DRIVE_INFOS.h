#pragma once

#include <cstdint>
#include <string>

// One volume as the information commands report it.
struct QV_DRIVE_INFOS {
    std::string path;
    std::string type;
    std::string fileSystem;
    uint64_t availableSpace = 0;
    uint64_t totalSpace = 0;
};
