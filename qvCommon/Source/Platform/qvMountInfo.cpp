/*
 * Turns the text of the mount table into entries and answers path questions about them without any
 * system call. parse() cuts the text into lines and parseLine() cuts each into fields; names are
 * unescaped only after the split, because an escaped blank must not separate fields.
 * candidateVolumeMountPoints() and findMountFor() compare paths through isPathWithin(). The
 * entries must stay in file order, since a later one hides an earlier one on the same mount point.
 */
#include "Platform/qvMountInfo.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Kernel interfaces and helper mounts: none of them stores the user's files.
constexpr std::array<std::string_view, 25> kPseudoTypes = {
    "proc",       "sysfs",     "devtmpfs",    "devpts",   "cgroup",   "cgroup2",   "cpuset",
    "securityfs", "debugfs",   "tracefs",     "configfs", "fusectl",  "pstore",    "bpf",
    "mqueue",     "hugetlbfs", "binfmt_misc", "autofs",   "efivarfs", "selinuxfs", "rpc_pipefs",
    "nsfs",       "nfsd",      "binder",      "binderfs"};

// An automount point is only a placeholder: the real volume is mounted on top of it.
constexpr std::string_view kAutomountType = "autofs";

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Every single blank separates, so two in a row give an empty field and later fields keep
    // their positions. The test includes line.size() so that a trailing blank also gives its empty
    // last field.
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

bool parseUnsigned(std::string_view text, unsigned& out) {
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be the number: "8x" is refused.
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::vector<qvMountInfo::Entry> qvMountInfo::parse(std::string_view text) {
    std::vector<Entry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        Entry entry;
        if (parseLine(text.substr(start, end - start), entry)) {
            entries.push_back(std::move(entry));
        }
        start = end + 1;
    }
    return entries;
}

// Fields: id, parent id, major:minor, root, mount point, options, optional fields, "-",
// file-system type, source, super-block options.
bool qvMountInfo::parseLine(std::string_view line, Entry& out) {
    const std::vector<std::string_view> fields = splitFields(line);
    constexpr size_t kFixedFields = 6;
    // The shortest accepted line has the six fixed fields, the "-" and a type; the source may be
    // absent.
    if (fields.size() < kFixedFields + 2) {
        return false;
    }
    // The number of optional fields varies, so the "-" has to be searched for. In "25 1 8:1 /
    // /data rw shared:1 - ext4 /dev/sdb1 rw" it is field 7, which puts the type at 8 and the
    // source at 9.
    auto separator = std::find(fields.begin() + kFixedFields, fields.end(), "-");
    if (separator == fields.end() || separator + 1 == fields.end() || separator[1].empty()) {
        return false;
    }
    // A refused line can leave the device numbers in out; parse() drops that entry and starts each
    // line with a new one.
    if (!parseDevice(fields[2], out) || fields[4].empty() || fields[4][0] != '/') {
        return false;
    }
    out.root = unescape(fields[3]);
    out.mountPoint = unescape(fields[4]);
    out.fileSystemType = unescape(separator[1]);
    out.source = separator + 2 != fields.end() ? unescape(separator[2]) : std::string();
    return true;
}

bool qvMountInfo::parseDevice(std::string_view field, Entry& out) {
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    return parseUnsigned(field.substr(0, colon), out.major) &&
           parseUnsigned(field.substr(colon + 1), out.minor);
}

std::string qvMountInfo::unescape(std::string_view field) {
    std::string result;
    result.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // The length test comes before the digits are read, so a backslash near the end of the
        // field is copied as it is.
        const bool escaped = field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
                             isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3]);
        if (!escaped) {
            result += field[i];
            continue;
        }
        // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank. The mask keeps one byte, as three
        // octal digits can reach 511.
        const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
        result += static_cast<char>(value & 0xFF);
        // Moves to the last digit; the loop's own step then passes it.
        i += 3;
    }
    return result;
}

bool qvMountInfo::isPseudoFileSystem(std::string_view type) {
    return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

std::vector<std::string> qvMountInfo::candidateVolumeMountPoints(const std::vector<Entry>& entries) {
    // Automount points are exempt here: with autofs and nfs both on /net/share, the nfs mount must
    // survive. A mount below a sysfs on /sys is dropped whatever its own type.
    auto insidePseudo = [&entries](const std::string& mountPoint) {
        return std::any_of(entries.begin(), entries.end(), [&mountPoint](const Entry& e) {
            return isPseudoFileSystem(e.fileSystemType) && e.fileSystemType != kAutomountType &&
                   isPathWithin(mountPoint, e.mountPoint);
        });
    };
    std::vector<std::string> result;
    for (const Entry& entry : entries) {
        if (isPseudoFileSystem(entry.fileSystemType) || insidePseudo(entry.mountPoint) ||
            std::find(result.begin(), result.end(), entry.mountPoint) != result.end()) {
            continue;
        }
        result.push_back(entry.mountPoint);
    }
    return result;
}

size_t qvMountInfo::findMountFor(const std::vector<Entry>& entries, std::string_view path) {
    size_t best = npos;
    for (size_t i = 0; i < entries.size(); ++i) {
        // For /data/a with mounts on /, /data and /data again, best moves through 0, 1 and 2. The
        // ">=" is what lets the later of two equal mount points win.
        if (isPathWithin(path, entries[i].mountPoint) &&
            (best == npos || entries[i].mountPoint.size() >= entries[best].mountPoint.size())) {
            best = i;
        }
    }
    return best;
}

bool qvMountInfo::isPathWithin(std::string_view path, std::string_view base) {
    // An empty base would match every path, and back() below needs at least one character.
    if (base.empty() || path.substr(0, base.size()) != base) {
        return false;
    }
    // "/database" starts with "/data", but its next character is "b", so it is not inside. A base
    // ending in "/", such as the root, needs no further separator. Equal lengths are tested first,
    // so the index stays within path.
    return path.size() == base.size() || base.back() == '/' || path[base.size()] == '/';
}
