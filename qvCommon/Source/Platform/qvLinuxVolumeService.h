#pragma once

#include "Platform/qvMountInfo.h"
#include "Platform/qvVolumeService.h"

#include <string>
#include <vector>

// Volumes on Linux: the mount table of /proc/self/mountinfo, statvfs for sizes and the read-only
// flag, sysfs for the removable flag.
class qvLinuxVolumeService : public qvVolumeService {
public:
    std::vector<std::string> mountedLocalVolumePaths() const override;
    bool fileSystemInfoForPath(const std::string& path, FileSystemInfo& out) const override;
    bool fileSystemSizesForPath(const std::string& path, FileSystemSizes& out) const override;

private:
    static std::vector<qvMountInfo::Entry> readMountTable();
    static bool isFolder(const std::string& path);
    static bool isWritableVolume(const std::string& path);
    static bool isRemovableDevice(const qvMountInfo::Entry& entry);
    static bool readRemovableFlag(unsigned deviceMajor, unsigned deviceMinor);
};
