/*
 * Follows a file while it is being written, by two routes: read() copies straight into the
 * caller's memory, and underflow() refills the stream's buffer. Both ask waitFor for an extent and
 * then fetch bytes with readAt at m_offset, the position they share. Neither requests bytes beyond
 * the extent it was given.
 */
#include "PrProjXML/File/prprojXMLGrowingFileReader.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Large blocks keep the system calls few on projects of hundreds of MB.
constexpr size_t kBufferSize = 1024 * 1024;

} // namespace

prprojXMLGrowingFileReader::prprojXMLGrowingFileReader(const prprojXMLGrowingFile& file)
    : m_file(file), m_buffer(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

ssize_t prprojXMLGrowingFileReader::read(unsigned char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // The target stays the same from round to round: at offset 100 with 50 bytes wanted and
        // 120 present, 20 are copied and the next wait is again for 150.
        const prprojXMLGrowingFile::Extent extent = m_file.waitFor(m_offset + (size - done));
        if (extent.state == prprojXMLGrowingFile::State::failed)
            return -1;
        if (extent.size <= m_offset)
            break;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, extent.size - m_offset));
        if (!m_file.readAt(buffer + done, count, m_offset))
            return -1;
        done += count;
        m_offset += count;
    }
    return static_cast<ssize_t>(done);
}

// The stream that calls this turns the exceptions into its bad state.
prprojXMLGrowingFileReader::int_type prprojXMLGrowingFileReader::underflow() {
    // Asking for a single byte past the offset lets the consumer have whatever is there, without
    // waiting for a full block.
    const prprojXMLGrowingFile::Extent extent = m_file.waitFor(m_offset + 1);
    if (extent.state == prprojXMLGrowingFile::State::failed)
        throw std::runtime_error("The writing of the file failed");
    if (extent.size <= m_offset)
        return traits_type::eof();
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kBufferSize, extent.size - m_offset));
    if (!m_file.readAt(reinterpret_cast<unsigned char*>(m_buffer.get()), count, m_offset))
        throw std::runtime_error("The file could not be read");
    m_offset += count;
    setg(m_buffer.get(), m_buffer.get(), m_buffer.get() + count);
    // to_int_type keeps a 0xFF byte distinct from eof().
    return traits_type::to_int_type(*gptr());
}
