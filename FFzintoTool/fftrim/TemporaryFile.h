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
    // Renames the temporary file over the target; false (and the temporary file removed) on failure.
    bool commit();
    // Removes the temporary file, if any; the target is not touched.
    void discard();

    const std::string& path() const { return m_path; }

private:
    std::string m_target;
    std::string m_path;
};
