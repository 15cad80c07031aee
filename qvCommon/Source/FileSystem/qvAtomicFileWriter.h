#pragma once

#include "String/qvUtf8String.h"

#include <cstddef>
#include <string>

// Writes a file under a temporary name in the target's folder and renames it over the target only
// once every byte and the close succeeded. Anything short of that removes the temporary file and
// leaves the target as it was.
class qvAtomicFileWriter {
public:
    explicit qvAtomicFileWriter(const qvUtf8String& target);
    ~qvAtomicFileWriter();
    qvAtomicFileWriter(const qvAtomicFileWriter&) = delete;
    qvAtomicFileWriter& operator=(const qvAtomicFileWriter&) = delete;

    // Creates the temporary file; false when the target is a folder, a device, FIFO or socket, or its
    // folder takes no new file.
    bool open();
    // Appends bytes; false (and every later call fails) when they could not all be written.
    bool write(const char* data, size_t size);
    // Closes the temporary file and renames it over the target; false when any step failed.
    bool commit();
    // Removes the temporary file; the target is not touched.
    void discard();

    // The errno of the step that failed (EISDIR for a folder target, EEXIST for a device, FIFO or socket);
    // 0 while none failed.
    int error() const { return m_error; }
    const std::string& temporaryPath() const { return m_temporary; }
    // A new temporary name in target's folder, unique within this process.
    static std::string temporarySibling(const std::string& target);

private:
    // Marks the write as failed, keeping the first reason.
    void fail(int error);
    std::string temporaryCandidate() const;

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    bool m_failed = false;
    int m_error = 0;
};
