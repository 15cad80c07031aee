#pragma once

#include "FileSystem/qvFileIdentity.h"
#include "String/qvUtf8String.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

class qvCaseRule;

// The files a command reads and writes, checked before it writes anything: writing an output that names
// an input would destroy the input, and two outputs under one name would leave only the last one.
class qvOutputClashCheck {
public:
    // cases, when given, tells which file systems ignore letter case: there two names that differ only in
    // case name one file. It must outlive the check.
    explicit qvOutputClashCheck(qvCaseRule* cases = nullptr) : m_cases(cases) {}

    void addInput(const qvUtf8String& role, const qvUtf8String& path);
    void addOutput(const qvUtf8String& role, const qvUtf8String& path);
    // A copy of source: another copy of the same source entry and role may name it too (one copy planned
    // twice writes the same bytes), and it may be the source's own entry (the copy refuses that one on its
    // own), but it names no other input or output.
    void addCopy(const qvUtf8String& role, const qvUtf8String& path, const qvUtf8String& source);

    // Empty when no output names an input or another output; otherwise the first such pair, as
    // 'Output ROLE "PATH" names input ROLE "PATH"' (or "names output").
    qvUtf8String firstClash() const;

private:
    struct Entry {
        qvUtf8String role;
        qvUtf8String path;
        qvFileIdentity identity;
        bool output;
        // For a copy, the entries (links not followed) of the path and of its source; empty otherwise.
        qvFileIdentity entry;
        qvFileIdentity sourceEntry;
    };

    // Entries by the keys their files are known by; one key may name more than one file.
    using Seen = std::unordered_multimap<std::string, const Entry*>;

    static bool mayShare(const Entry& entry, const Entry& other);
    static const Entry* sameFileIn(const Seen& seen, const std::string& key, const Entry& entry);
    // The keys the entry's file is known by: its device and inode, and where case is ignored its loose name.
    static std::array<const std::string*, 2> keysOf(const Entry& entry);
    qvFileIdentity identity(const qvUtf8String& path,
                            qvFileIdentity::LastLink last = qvFileIdentity::LastLink::Follow) const;

    qvCaseRule* m_cases;
    std::vector<Entry> m_entries;
};
