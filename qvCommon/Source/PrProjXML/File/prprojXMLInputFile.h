#pragma once

#include "String/qvUtf8String.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A regular file read in large blocks through the system's own calls; a folder, FIFO or device does not open.
class prprojXMLInputFile {
public:
    explicit prprojXMLInputFile(const qvUtf8String& path);
    ~prprojXMLInputFile();
    prprojXMLInputFile(const prprojXMLInputFile&) = delete;
    prprojXMLInputFile& operator=(const prprojXMLInputFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // True when `path` names this very file (same device and inode), under any name.
    bool isSameFileAs(const qvUtf8String& path) const;
    // Bytes read, 0 at the end of the file, -1 on a read error.
    ssize_t read(unsigned char* buffer, size_t size);
    // The file's size now, -1 when it cannot be known.
    int64_t size() const;
    // Exactly `size` bytes from `offset`, without moving the position `read` uses; false on an error or
    // when the file ends before them.
    bool readAt(unsigned char* buffer, size_t size, uint64_t offset) const;

private:
    int m_fd = -1;
};
