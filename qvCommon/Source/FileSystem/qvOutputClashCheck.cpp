#include "FileSystem/qvOutputClashCheck.h"

#include <string>
#include <unordered_map>

namespace {

qvUtf8String clashText(const qvUtf8String& role, const qvUtf8String& path, const char* kind,
                       const qvUtf8String& otherRole, const qvUtf8String& otherPath) {
    return "Output " + role.Str() + " \"" + path.Str() + "\" names " + kind + " " + otherRole.Str() + " \"" +
           otherPath.Str() + "\"";
}

} // namespace

void qvOutputClashCheck::addInput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, qvFileIdentity(path), false, qvFileIdentity(""), qvFileIdentity("")});
}

void qvOutputClashCheck::addOutput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, qvFileIdentity(path), true, qvFileIdentity(""), qvFileIdentity("")});
}

void qvOutputClashCheck::addCopy(const qvUtf8String& role, const qvUtf8String& path,
                                 const qvUtf8String& source) {
    using Link = qvFileIdentity::LastLink;
    m_entries.push_back({role, path, qvFileIdentity(path), true, qvFileIdentity(path, Link::Entry),
                         qvFileIdentity(source, Link::Entry)});
}

// A copy onto its source's own entry writes nothing, whatever else reads that file; two copies of one
// source entry under one name write the same bytes (a link copied as a link, a file as its bytes).
bool qvOutputClashCheck::mayShare(const Entry& entry, const Entry& other) {
    if (!other.output)
        return entry.entry.sameFileAs(entry.sourceEntry);
    return entry.role == other.role && entry.sourceEntry.sameFileAs(other.sourceEntry);
}

qvUtf8String qvOutputClashCheck::firstClash() const {
    // Inputs first, so that an output is reported against the input it would destroy.
    std::unordered_map<std::string, const Entry*> seen;
    for (const Entry& entry : m_entries) {
        if (!entry.output && !entry.identity.key().empty())
            seen.emplace(entry.identity.key(), &entry);
    }
    for (const Entry& entry : m_entries) {
        if (!entry.output || entry.identity.key().empty())
            continue;
        const auto [found, added] = seen.emplace(entry.identity.key(), &entry);
        if (added)
            continue;
        const Entry& other = *found->second;
        if (mayShare(entry, other))
            continue;
        return clashText(entry.role, entry.path, other.output ? "output" : "input", other.role, other.path);
    }
    return qvUtf8String();
}
