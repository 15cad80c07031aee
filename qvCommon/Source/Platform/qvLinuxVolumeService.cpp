/*
 * Answers questions about mounted volumes by joining the mount table with live system calls. The
 * table is read again for each query that needs it, so new mounts are seen. Listing keeps those
 * candidates of qvMountInfo that are folders. A path's info needs the resolved path first, then
 * the mount that holds it, then sysfs and statvfs; sizes come from statvfs alone.
 */
#include "Platform/qvLinuxVolumeService.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace {

constexpr const char* kMountTablePath = "/proc/self/mountinfo";

// Reads up to the end of the stream, since files in /proc report a size of 0. A file that cannot
// be opened gives an empty string, which parses to no entries.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool multiplyChecked(uint64_t count, uint64_t unit, uint64_t& out) {
    return !__builtin_mul_overflow(count, unit, &out);
}

} // namespace

const qvVolumeService& qvVolumeService::platform() {
    static const qvLinuxVolumeService service;
    return service;
}

std::vector<std::string> qvLinuxVolumeService::mountedLocalVolumePaths() const {
    std::vector<std::string> volumes;
    // The loop keeps the returned vector alive, so its strings can be moved out.
    for (std::string& mountPoint : qvMountInfo::candidateVolumeMountPoints(readMountTable())) {
        // A bind-mounted file is not a volume.
        if (isFolder(mountPoint)) {
            volumes.push_back(std::move(mountPoint));
        }
    }
    return volumes;
}

bool qvLinuxVolumeService::fileSystemInfoForPath(const std::string& path, FileSystemInfo& out) const {
    // Mount points are matched as text, so links must be resolved first: a link to /media/usb has
    // to be looked up as /media/usb. realpath allocates the result with malloc, hence free as the
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return false;
    }
    const std::vector<qvMountInfo::Entry> entries = readMountTable();
    const size_t index = qvMountInfo::findMountFor(entries, resolved.get());
    if (index == qvMountInfo::npos) {
        return false;
    }
    const qvMountInfo::Entry& entry = entries[index];
    out.type = entry.fileSystemType;
    out.removable = isRemovableDevice(entry);
    out.writable = isWritableVolume(resolved.get());
    out.unmountable = entry.mountPoint != "/";
    return true;
}

bool qvLinuxVolumeService::fileSystemSizesForPath(const std::string& path, FileSystemSizes& out) const {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) {
        return false;
    }
    // Free space is what an unprivileged user can still write, as the panel needs it for copies.
    FileSystemSizes sizes;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes. The
    // products go to a local, so out stays unchanged when one overflows 64 bits.
    if (!multiplyChecked(info.f_blocks, info.f_frsize, sizes.total) ||
        !multiplyChecked(info.f_bavail, info.f_frsize, sizes.free)) {
        return false;
    }
    out = sizes;
    return true;
}

std::vector<qvMountInfo::Entry> qvLinuxVolumeService::readMountTable() {
    return qvMountInfo::parse(readWholeFile(kMountTablePath));
}

bool qvLinuxVolumeService::isFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool qvLinuxVolumeService::isWritableVolume(const std::string& path) {
    struct statvfs info {};
    return statvfs(path.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) == 0;
}

// File systems without a block device of their own (btrfs subvolumes, for one) show an anonymous
// device number; their source names the real device.
bool qvLinuxVolumeService::isRemovableDevice(const qvMountInfo::Entry& entry) {
    if (entry.major != 0) {
        return readRemovableFlag(entry.major, entry.minor);
    }
    struct stat info {};
    // The prefix test keeps a source such as "tmpfs" from being looked up as a path relative to
    // the working folder.
    if (entry.source.rfind("/dev/", 0) != 0 || stat(entry.source.c_str(), &info) != 0 ||
        !S_ISBLK(info.st_mode)) {
        return false;
    }
    return readRemovableFlag(major(info.st_rdev), minor(info.st_rdev));
}

// A partition has no flag of its own: its disk, one folder up, carries it.
bool qvLinuxVolumeService::readRemovableFlag(unsigned deviceMajor, unsigned deviceMinor) {
    const std::string device =
        "/sys/dev/block/" + std::to_string(deviceMajor) + ":" + std::to_string(deviceMinor);
    // The entry for 8:1 is a link into the device tree, and the system follows it before applying
    // "..", so the second path reaches the disk's folder and not /sys/dev/block. A whole disk
    // already answers on the first path.
    for (const std::string& flagPath : {device + "/removable", device + "/../removable"}) {
        std::ifstream in(flagPath);
        char flag = 0;
        if (in.get(flag)) {
            return flag == '1';
        }
    }
    return false;
}
