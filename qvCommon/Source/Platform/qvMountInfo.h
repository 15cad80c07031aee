#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The mount table as the kernel writes it in /proc/self/mountinfo, and the rules that pick the
// volumes out of it. Pure text logic: reading the file and asking the file systems is left to the
// platform layer.
class qvMountInfo {
public:
    struct Entry {
        unsigned major = 0;
        unsigned minor = 0;
        std::string root;
        std::string mountPoint;
        std::string fileSystemType;
        std::string source;
    };

    static constexpr size_t npos = static_cast<size_t>(-1);

    // One entry per well-formed line, in file order; malformed lines are skipped.
    static std::vector<Entry> parse(std::string_view text);
    // Undoes the kernel's octal escapes ("\040" for a blank); other bytes stay as they are.
    static std::string unescape(std::string_view field);
    // Kernel interfaces that hold no files of the user's (proc, sysfs, cgroup ...).
    static bool isPseudoFileSystem(std::string_view type);
    // Mount points that may be volumes, in file order, each once: no pseudo file system and nothing
    // mounted inside one. Whether a mount point is a folder (not a file bind mount) is the caller's test.
    static std::vector<std::string> candidateVolumeMountPoints(const std::vector<Entry>& entries);
    // Index of the entry whose mount point holds the absolute path: the longest matching mount point,
    // the last mounted on a tie (it hides the earlier ones); npos when none holds it.
    static size_t findMountFor(const std::vector<Entry>& entries, std::string_view path);
    // True when path is base or lies below it, comparing whole path components.
    static bool isPathWithin(std::string_view path, std::string_view base);

private:
    static bool parseLine(std::string_view line, Entry& out);
    static bool parseDevice(std::string_view field, Entry& out);
};
