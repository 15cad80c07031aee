#pragma once

#include "PrProjXML/File/prprojXMLGrowingFile.h"
#include "String/qvUtf8String.h"

#include <memory>
#include <streambuf>

// Writes a new file (created or truncated) through a large buffer and publishes each block written to a
// prprojXMLGrowingFile, so that its readers follow the file as it grows. The readers see the file
// complete after `commit`, and failed if the writer is destroyed without a successful commit.
class prprojXMLGrowingFileWriter : public std::streambuf {
public:
    prprojXMLGrowingFileWriter(const qvUtf8String& path, prprojXMLGrowingFile& file);
    ~prprojXMLGrowingFileWriter() override;
    prprojXMLGrowingFileWriter(const prprojXMLGrowingFileWriter&) = delete;
    prprojXMLGrowingFileWriter& operator=(const prprojXMLGrowingFileWriter&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Writes what is buffered and closes the file; false when a write or the close failed.
    bool commit();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool writeBuffered();

    prprojXMLGrowingFile& m_file;
    std::unique_ptr<char[]> m_buffer;
    int m_fd = -1;
    uint64_t m_written = 0;
    bool m_failed = false;
};
