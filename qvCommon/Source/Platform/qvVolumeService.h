#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the system asks the platform about mounted volumes: the questions the macOS workspace and
// file manager answer, so each platform supplies its own answers behind this one interface.
class qvVolumeService {
public:
    struct FileSystemInfo {
        bool removable = false;
        bool writable = false;
        bool unmountable = false;
        std::string type;
    };

    struct FileSystemSizes {
        uint64_t total = 0;
        uint64_t free = 0;
    };

    virtual ~qvVolumeService() = default;

    // Mount paths of the mounted local volumes, in the platform's order.
    virtual std::vector<std::string> mountedLocalVolumePaths() const = 0;
    // Facts of the volume holding path; false when the platform knows nothing about it.
    virtual bool fileSystemInfoForPath(const std::string& path, FileSystemInfo& out) const = 0;
    // Whole bytes of the volume holding path; false when they cannot be read.
    virtual bool fileSystemSizesForPath(const std::string& path, FileSystemSizes& out) const = 0;

    // The service of the platform the program was built for.
    static const qvVolumeService& platform();
};
