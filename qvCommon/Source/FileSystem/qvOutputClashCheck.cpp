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
    m_entries.push_back({role, path, qvFileIdentity(path), false, false});
}

void qvOutputClashCheck::addOutput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, qvFileIdentity(path), true, false});
}

void qvOutputClashCheck::addSharedOutput(const qvUtf8String& role, const qvUtf8String& path) {
    m_entries.push_back({role, path, qvFileIdentity(path), true, true});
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
        if (other.output && entry.shared && other.shared && entry.role == other.role)
            continue;
        return clashText(entry.role, entry.path, other.output ? "output" : "input", other.role, other.path);
    }
    return qvUtf8String();
}
