/*
 * Empties the buffer into the file even when a write fails, so Put regains room.
 */
#include "Utils/QvJsonFileStream.h"

QvJsonFileStream::QvJsonFileStream(qvAtomicFileWriter& file)
    : m_file(file), m_buffer(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

void QvJsonFileStream::Flush() {
    if (m_used != 0 && !m_file.write(m_buffer.get(), m_used))
        m_good = false;
    m_used = 0;
}
