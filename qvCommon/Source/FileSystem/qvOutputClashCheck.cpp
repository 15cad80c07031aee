#include "FileSystem/qvOutputClashCheck.h"

#include <array>
#include <string>

namespace {

qvUtf8String clashText(const qvUtf8String& role, const qvUtf8String& path, const char* kind,
                       const qvUtf8String& otherRole, const qvUtf8String& otherPath) {
    return "Output " + role.Str() + " \"" + path.Str() + "\" names " + kind + " " + otherRole.Str() + " \"" +
           otherPath.Str() + "\"";
}

} // namespace

qvFileIdentity qvOutputClashCheck::identity(const qvUtf8String& path, qvFileIdentity::LastLink last) const {
    return qvFileIdentity(path, last, m_cases);
}

std::array<const std::string*, 2> qvOutputClashCheck::keysOf(const Entry& entry) {
    return {&entry.identity.key(), &entry.identity.caseBlindKey()};
}

void qvOutputClashCheck::addInput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, identity(path), false, qvFileIdentity(""), qvFileIdentity("")});
}

void qvOutputClashCheck::addOutput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, identity(path), true, qvFileIdentity(""), qvFileIdentity("")});
}

void qvOutputClashCheck::addCopy(const qvUtf8String& role, const qvUtf8String& path,
                                 const qvUtf8String& source) {
    using Link = qvFileIdentity::LastLink;
    m_entries.push_back(
        {role, path, identity(path), true, identity(path, Link::Entry), identity(source, Link::Entry)});
}

// A copy onto its source's own entry writes nothing, whatever else reads that file, as long as the file
// system itself sees the one file (the copy refuses it then): in other letters on a file system that
// ignores case it may not. Two copies of one source entry under one name write the same bytes (a link
// copied as a link, a file as its bytes).
bool qvOutputClashCheck::mayShare(const Entry& entry, const Entry& other) {
    if (!other.output)
        return entry.entry.sameFileSpelledAs(entry.sourceEntry);
    return entry.role == other.role && entry.sourceEntry.sameFileAs(other.sourceEntry);
}

// The entry among those under key in seen that names the same file as entry; null for none.
const qvOutputClashCheck::Entry* qvOutputClashCheck::sameFileIn(const Seen& seen, const std::string& key,
                                                                const Entry& entry) {
    const auto [first, last] = seen.equal_range(key);
    for (auto found = first; found != last; ++found) {
        if (entry.identity.sameFileAs(found->second->identity))
            return found->second;
    }
    return nullptr;
}

qvUtf8String qvOutputClashCheck::firstClash() const {
    // Inputs first, so that an output is reported against the input it would destroy. Under each key lies
    // the first entry of each file that the key may name.
    Seen seen;
    for (const Entry& entry : m_entries) {
        for (const std::string* key : keysOf(entry)) {
            if (!entry.output && !key->empty() && sameFileIn(seen, *key, entry) == nullptr)
                seen.emplace(*key, &entry);
        }
    }
    for (const Entry& entry : m_entries) {
        for (const std::string* key : keysOf(entry)) {
            if (!entry.output || key->empty())
                continue;
            const Entry* other = sameFileIn(seen, *key, entry);
            if (other == nullptr)
                seen.emplace(*key, &entry);
            if (other == nullptr || mayShare(entry, *other))
                continue;
            return clashText(entry.role, entry.path, other->output ? "output" : "input", other->role,
                             other->path);
        }
    }
    return qvUtf8String();
}
