#pragma once

#include "FileSystem/QV_DRIVE_INFOS.h"
#include "Platform/qvVolumeService.h"

#include <string>
#include <vector>

// Kind, file system and space of the volumes the panel copies and trims to. Nothing is cached;
// what cannot be learned stays empty or 0.
class qvDriveInfos {
public:
    // The volume holding path (UTF-8), with path kept as given.
    static QV_DRIVE_INFOS getDrivesInfos(const std::string& path);
    // One record per mounted local volume, in the platform's order.
    static std::vector<QV_DRIVE_INFOS> getDrivesInfos();

    static QV_DRIVE_INFOS getDrivesInfos(const std::string& path, const qvVolumeService& service);
    static std::vector<QV_DRIVE_INFOS> getDrivesInfos(const qvVolumeService& service);

    // "Removable", "Network", "Fixed" or empty: the first true answer decides.
    static std::string volumeKind(bool removable, bool writable, bool unmountable);
};
