#pragma once

#include "FileSystem/qvLockedEntry.h"
#include "String/qvUtf8String.h"

#include <cstddef>
#include <string>

// Writes a file under a temporary name in the target's folder (qvLockedEntry: unguessable, never through a
// link, locked until it is renamed) and renames it over the target only once every byte and its sync to the
// disk succeeded, and only while that name is still the file written. Anything short of that removes the
// temporary file (when it is still the one written) and leaves the target as it was.
class qvAtomicFileWriter {
public:
    // A cache file is neither synced nor its folder: no result ever names it, and a later run that finds it
    // missing or cut makes it anew, so it need not cost a flush of its whole size.
    enum class Kind { Output, Cache };

    explicit qvAtomicFileWriter(const qvUtf8String& target, Kind kind = Kind::Output);
    ~qvAtomicFileWriter();
    qvAtomicFileWriter(const qvAtomicFileWriter&) = delete;
    qvAtomicFileWriter& operator=(const qvAtomicFileWriter&) = delete;

    // Creates the temporary file; false when the target is a folder, a device, FIFO or socket, or its
    // folder takes no new file.
    bool open();
    // Appends bytes; false (and every later call fails) when they could not all be written.
    bool write(const char* data, size_t size);
    // Syncs (an output) the temporary file, renames it over the target, closes it and syncs the target's
    // folder; false when any step failed (a failed close or folder sync leaves the target in place), or when
    // the temporary name no longer names the file written (EEXIST, or ENOENT when nothing has it): what
    // lies there then is not this writer's and stays.
    bool commit();
    // Removes the temporary file when its name is still the file written; the target is not touched.
    void discard();

    // The errno of the step that failed (EISDIR for a folder target, EEXIST for a device, FIFO or socket);
    // 0 while none failed.
    int error() const { return m_error; }
    const std::string& temporaryPath() const { return m_temporary.path(); }

private:
    // Marks the write as failed, keeping the first reason.
    void fail(int error);

    std::string m_target;
    Kind m_kind;
    qvLockedEntry m_temporary;
    bool m_failed = false;
    int m_error = 0;
};
