/*
 * Fills one record per volume from the answers of a qvVolumeService. The overload that takes a
 * path and a service does the work: the shorter forms hand it the platform's service, and the
 * listing calls it for each mounted local volume. Facts are asked before sizes, and each step that
 * fails leaves its fields at their defaults.
 */
#include "FileSystem/qvDriveInfos.h"

#include "String/qvUtf8String.h"

QV_DRIVE_INFOS qvDriveInfos::getDrivesInfos(const std::string& path) {
    return getDrivesInfos(path, qvVolumeService::platform());
}

std::vector<QV_DRIVE_INFOS> qvDriveInfos::getDrivesInfos() {
    return getDrivesInfos(qvVolumeService::platform());
}

QV_DRIVE_INFOS qvDriveInfos::getDrivesInfos(const std::string& path, const qvVolumeService& service) {
    QV_DRIVE_INFOS infos;
    infos.path = path;
    // A path cut by a NUL byte would name another file; text that is not UTF-8 names none.
    if (path.find('\0') != std::string::npos || !qvUtf8String::Valid(path)) {
        return infos;
    }
    qvVolumeService::FileSystemInfo facts;
    // Without these facts the record goes back with just its path, so a caller must expect an
    // empty type.
    if (!service.fileSystemInfoForPath(path, facts)) {
        return infos;
    }
    infos.type = volumeKind(facts.removable, facts.writable, facts.unmountable);
    qvVolumeService::FileSystemSizes sizes;
    // Sizes are asked separately: when this fails, the kind and file system already learned are
    // still returned, with the space left at its default.
    if (service.fileSystemSizesForPath(path, sizes)) {
        infos.totalSpace = sizes.total;
        infos.availableSpace = sizes.free;
    }
    infos.fileSystem = facts.type;
    return infos;
}

std::vector<QV_DRIVE_INFOS> qvDriveInfos::getDrivesInfos(const qvVolumeService& service) {
    std::vector<QV_DRIVE_INFOS> drives;
    for (const std::string& volume : service.mountedLocalVolumePaths()) {
        drives.push_back(getDrivesInfos(volume, service));
    }
    return drives;
}

std::string qvDriveInfos::volumeKind(bool removable, bool writable, bool unmountable) {
    if (removable) {
        return "Removable";
    }
    if (writable) {
        return "Network";
    }
    if (unmountable) {
        return "Fixed";
    }
    return "";
}
