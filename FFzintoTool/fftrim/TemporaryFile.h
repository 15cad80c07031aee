#pragma once

#include <string>

// A file written under a temporary name in its target's folder and renamed over the target only when
// complete, so that a failure leaves no cut file and an existing target survives it.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : m_target(target) {}
    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the empty temporary file; false when the target's folder takes no new file.
    bool create();
    // Syncs the temporary file, renames it over the target and syncs the target's folder; false on failure
    // (the temporary file removed, or the target in place when only the folder's sync failed).
    bool commit();
    // Removes the temporary file, if any; the target is not touched.
    void discard();

    const std::string& path() const { return m_path; }

private:
    std::string m_target;
    std::string m_path;
};
