/*
 * Collects stream output in one block, writes it to the file and then announces the new length to
 * the readers. overflow(), sync() and commit() all go through writeBuffered(), which keeps the
 * running total and a failure flag that is not reset. The outcome is settled by commit(), or by
 * the destructor if commit() was not called.
 */
#include "PrProjXML/File/prprojXMLGrowingFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Large blocks keep the system calls and the readers' wake-ups few.
constexpr size_t kBufferSize = 1024 * 1024;
const char kWriteFailed[] = "The file could not be written";

} // namespace

prprojXMLGrowingFileWriter::prprojXMLGrowingFileWriter(const qvUtf8String& path, prprojXMLGrowingFile& file)
    : m_file(file), m_buffer(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (m_fd >= 0 && !m_file.openWhileWriting(path)) {
        ::close(m_fd);
        m_fd = -1;
    }
    setp(m_buffer.get(), m_buffer.get() + kBufferSize);
}

prprojXMLGrowingFileWriter::~prprojXMLGrowingFileWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
    // Bytes still in the buffer are not written here. This also runs after commit(), so the file
    // has to keep the first outcome it was given.
    m_file.finish(QvResult::error(kWriteFailed));
}

bool prprojXMLGrowingFileWriter::commit() {
    const bool written = writeBuffered();
    const bool closed = m_fd >= 0 && ::close(m_fd) == 0;
    // Keeps the destructor from closing the same descriptor again.
    m_fd = -1;
    m_file.finish(written && closed ? QvResult::success() : QvResult::error(kWriteFailed));
    return written && closed;
}

prprojXMLGrowingFileWriter::int_type prprojXMLGrowingFileWriter::overflow(int_type c) {
    if (!writeBuffered())
        return traits_type::eof();
    // The buffer has just been emptied, so there is room for the character that did not fit; eof()
    // asks for the flush alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int prprojXMLGrowingFileWriter::sync() {
    return writeBuffered() ? 0 : -1;
}

bool prprojXMLGrowingFileWriter::writeBuffered() {
    const char* data = pbase();
    size_t size = static_cast<size_t>(pptr() - pbase());
    while (!m_failed && size > 0) {
        const ssize_t n = m_fd < 0 ? -1 : ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure, as retrying it might never end.
        m_failed = n <= 0;
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            m_written += static_cast<uint64_t>(n);
        }
    }
    setp(m_buffer.get(), m_buffer.get() + kBufferSize);
    if (m_failed || m_fd < 0)
        return false;
    // Published only after the write, so readers are not sent to bytes that are still in the
    // buffer.
    m_file.publish(m_written);
    return true;
}
