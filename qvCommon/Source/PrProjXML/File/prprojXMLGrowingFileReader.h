#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <sys/types.h>

// Reads a prprojXMLGrowingFile from its start, behind its writer: waits when it has caught up, ends where
// the complete file ends, and fails once the writing failed. As the buffer of a std::istream a failure is
// the stream's bad state; `read` reports it as -1 instead. Use one of the two on a reader, not both.
class prprojXMLGrowingFileReader : public std::streambuf {
public:
    explicit prprojXMLGrowingFileReader(const prprojXMLGrowingFile& file);

    // The next `size` bytes; fewer only at the end of the complete file (0 there). -1 when the writing
    // failed or the file could not be read.
    ssize_t read(unsigned char* buffer, size_t size);

protected:
    int_type underflow() override;

private:
    const prprojXMLGrowingFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    // Where the next read starts.
    uint64_t m_offset = 0;
};
