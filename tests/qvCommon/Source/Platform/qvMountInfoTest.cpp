/*
 * Checks the mount table code in two stages. Text in the mountinfo format goes through the parser,
 * whose entries are compared field by field; then tables built by hand go to the functions that
 * choose candidate volumes and find the mount holding a path. Both of those depend on the order of
 * the entries, so the tables list mounts in the order they were made.
 */
#include "Platform/qvMountInfo.h"

#include <gtest/gtest.h>

namespace {

// The defaults let a row that must be rejected end after `parsed`.
struct ParseCase {
    const char* name;
    const char* line;
    bool parsed;
    unsigned major = 0;
    unsigned minor = 0;
    const char* root = "";
    const char* mountPoint = "";
    const char* type = "";
    const char* source = "";
};

// The optional tags before the lone dash vary in number, so the type and source can only be found
// by looking for the dash. The backslashes are doubled for C++: the parser sees \040, which is
// octal for 32, a blank.
const ParseCase kParseCases[] = {
    {"plain", "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard", true, 254, 0, "/", "/", "ext4",
     "/dev/vda"},
    {"optional fields", "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 shared:7 - ext3 /dev/root rw", true, 98,
     0, "/mnt1", "/mnt2", "ext3", "/dev/root"},
    {"escaped blank and tab", "40 27 8:17 / /media/My\\040Disk\\011x rw - vfat /dev/sdb1 rw", true, 8, 17,
     "/", "/media/My Disk\tx", "vfat", "/dev/sdb1"},
    {"escaped backslash and newline", "41 27 8:18 /a\\134b /mnt/n\\012l rw - exfat /dev/sdb2 rw", true, 8, 18,
     "/a\\b", "/mnt/n\nl", "exfat", "/dev/sdb2"},
    {"no super options", "42 27 0:50 / /run/user rw - tmpfs tmpfs", true, 0, 50, "/", "/run/user", "tmpfs",
     "tmpfs"},
    {"no source", "43 27 0:51 / /x rw - tmpfs", true, 0, 51, "/", "/x", "tmpfs", ""},
    {"missing separator", "44 27 0:52 / /y rw tmpfs tmpfs rw", false},
    {"nothing after separator", "45 27 0:53 / /z rw -", false},
    {"bad device", "46 27 zero / /w rw - ext4 /dev/sda rw", false},
    {"relative mount point", "47 27 8:1 / mnt rw - ext4 /dev/sda rw", false},
    {"too few fields", "48 27 8:1 /", false},
    {"empty line", "", false},
};

// Sets just the mount point and the type; the other fields keep their defaults, so the expected
// results cannot rest on them.
std::vector<qvMountInfo::Entry> table(std::initializer_list<std::pair<const char*, const char*>> mounts) {
    std::vector<qvMountInfo::Entry> entries;
    for (const auto& [mountPoint, type] : mounts) {
        qvMountInfo::Entry e;
        e.mountPoint = mountPoint;
        e.fileSystemType = type;
        entries.push_back(e);
    }
    return entries;
}

} // namespace

TEST(qvMountInfo, ParsesEachLineShape) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const auto entries = qvMountInfo::parse(c.line);
        // Must be an ASSERT: entries[0] below exists only if the line was accepted.
        ASSERT_EQ(entries.size(), c.parsed ? 1u : 0u);
        if (!c.parsed) {
            continue;
        }
        const auto& e = entries[0];
        EXPECT_EQ(e.major, c.major);
        EXPECT_EQ(e.minor, c.minor);
        EXPECT_EQ(e.root, c.root);
        EXPECT_EQ(e.mountPoint, c.mountPoint);
        EXPECT_EQ(e.fileSystemType, c.type);
        EXPECT_EQ(e.source, c.source);
    }
}

TEST(qvMountInfo, ParsesLinesInOrderAndSkipsBrokenOnes) {
    const char* text = "21 27 0:20 / /proc rw - proc proc rw\n"
                       "broken line\n"
                       "27 1 254:0 / / rw - ext4 /dev/vda rw\n";
    const auto entries = qvMountInfo::parse(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPoint, "/proc");
    EXPECT_EQ(entries[1].mountPoint, "/");
}

TEST(qvMountInfo, UnescapeKeepsIncompleteEscapes) {
    // A backslash is decoded only with three octal digits after it: \101 is 65, the letter A. \04
    // is too short and 8 and 9 are not octal, so those stay as written.
    const std::pair<const char*, const char*> cases[] = {
        {"a\\040b", "a b"},   {"\\040", " "},       {"a\\04", "a\\04"}, {"a\\", "a\\"},
        {"a\\089", "a\\089"}, {"\\101\\102", "AB"}, {"plain", "plain"}, {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(qvMountInfo::unescape(in), out) << in;
    }
}

TEST(qvMountInfo, CandidatesLeaveOutPseudoMountsWhatLivesInsideThemAndRepeats) {
    // The tmpfs at /dev/shm goes because it lies inside /dev, while the tmpfs at /run stays. An
    // autofs mount is dropped without what is below it, so /home/ann remains.
    const auto entries = table({{"/proc", "proc"},
                                {"/sys", "sysfs"},
                                {"/dev", "devtmpfs"},
                                {"/dev/shm", "tmpfs"},
                                {"/", "ext4"},
                                {"/sys/fs/cgroup", "tmpfs"},
                                {"/home", "autofs"},
                                {"/home/ann", "nfs4"},
                                {"/run", "tmpfs"},
                                {"/media/usb key", "vfat"},
                                {"/media/usb key", "vfat"},
                                {"/etc/hosts", "ext4"}});
    const std::vector<std::string> expected = {"/", "/home/ann", "/run", "/media/usb key", "/etc/hosts"};
    EXPECT_EQ(qvMountInfo::candidateVolumeMountPoints(entries), expected);
}

TEST(qvMountInfo, FindMountForPicksTheDeepestAndLastMountedHolder) {
    const auto entries = table(
        {{"/", "ext4"}, {"/data", "xfs"}, {"/data", "btrfs"}, {"/data/sub", "vfat"}, {"/database", "ext4"}});
    // Entries 1 and 2 share /data, and the later one wins because it covers the earlier. A mount
    // point matches whole path components only: /data/subway belongs to /data, not to /data/sub.
    const std::pair<const char*, size_t> cases[] = {
        {"/", 0},           {"/etc/passwd", 0}, {"/data", 2},        {"/data/x/y", 2},
        {"/data/sub/z", 3}, {"/database/t", 4}, {"/data/subway", 2}, {"relative", qvMountInfo::npos},
    };
    for (const auto& [path, index] : cases) {
        EXPECT_EQ(qvMountInfo::findMountFor(entries, path), index) << path;
    }
    EXPECT_EQ(qvMountInfo::findMountFor({}, "/x"), qvMountInfo::npos);
}
