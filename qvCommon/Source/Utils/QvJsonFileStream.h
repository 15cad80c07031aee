#pragma once

#include "FileSystem/qvAtomicFileWriter.h"

#include <cstddef>
#include <memory>

// A JSON writer's output stream onto a file being written: the text goes out in large pieces as it is
// made, so a result of tens of MB is never held whole in memory.
class QvJsonFileStream {
public:
    using Ch = char;

    explicit QvJsonFileStream(qvAtomicFileWriter& file);

    void Put(char c) {
        if (m_used == kBufferSize)
            Flush();
        m_buffer[m_used++] = c;
    }
    // Hands the buffered bytes to the file.
    void Flush();
    // True while every byte handed over was written.
    bool good() const { return m_good; }

private:
    static constexpr size_t kBufferSize = 1 << 20;

    qvAtomicFileWriter& m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    bool m_good = true;
};
